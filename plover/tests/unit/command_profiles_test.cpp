// The profile rows as a whole: every argument a row's layout reads is one its member
// takes, and every argument the member takes is read (a parameter left out of a row
// would be ignored without a word).
#include "command_profiles.h"

#include <gtest/gtest.h>

#include <set>

namespace plover {
namespace {

struct Command {
  const char* name;
  ReaderCommand command;
};

constexpr Command kCommands[] = {
#define SKIP_OWN(member, dispid, parameters, result)
#define COMMAND_ENTRY(member, dispid, arguments, result, profile) {#member, ReaderCommand::member},
    PLOVER_MEMBERS(SKIP_OWN, COMMAND_ENTRY)
#undef COMMAND_ENTRY
#undef SKIP_OWN
};

TEST(CommandProfiles, LayoutsReadEveryArgumentOfTheirMemberAndNoOther) {
  for (const Command& c : kCommands) {
    SCOPED_TRACE(c.name);
    const Parameters& p = ProfileOf(c.command).parameters;
    std::set<int> read;
    const auto reads = [&](int argument) {
      EXPECT_GE(argument, 0);
      EXPECT_LT(argument, p.count);
      read.insert(argument);
    };
    bool takesAmount = false;
    for (const DataField& field : p.data) {
      if (field.kind == FieldKind::kAmount || field.kind == FieldKind::kValueBlock) takesAmount = true;
      if (field.kind != FieldKind::kAmount) reads(field.argument);
    }
    if (p.byteFirst) reads(*p.byteFirst);
    if (p.amount) reads(*p.amount);
    EXPECT_EQ(takesAmount, p.amount.has_value());
    EXPECT_EQ(static_cast<int>(read.size()), p.count);
  }
}

}  // namespace
}  // namespace plover
