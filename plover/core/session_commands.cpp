// Every reader command, through its profile.
#include "command_runner.h"
#include "reader_session.h"

namespace plover {

std::u16string ReaderSession::Run(ReaderCommand command, const std::vector<std::u16string>& arguments) {
  return RunCommand({link_, codePage_, messageBox_}, ProfileOf(command), arguments);
}

}  // namespace plover
