#pragma once
// The shell's forward of one reader command of the member list (plover_members.h): its
// vtable method with the member's BSTR parameters, handing the texts to the session's
// Run. PLOVER_COMMAND_FORWARD expands inside the shell's class, which gives
// ForwardCommand (a text result) and ForwardCommandWithoutResult.
#define PLOVER_COMMAND_SIGNATURE_BSTR_0 (BSTR* result)
#define PLOVER_COMMAND_SIGNATURE_BSTR_1 (BSTR a0, BSTR* result)
#define PLOVER_COMMAND_SIGNATURE_BSTR_2 (BSTR a0, BSTR a1, BSTR* result)
#define PLOVER_COMMAND_SIGNATURE_BSTR_3 (BSTR a0, BSTR a1, BSTR a2, BSTR* result)
#define PLOVER_COMMAND_SIGNATURE_BSTR_4 (BSTR a0, BSTR a1, BSTR a2, BSTR a3, BSTR* result)
#define PLOVER_COMMAND_SIGNATURE_BSTR_5 (BSTR a0, BSTR a1, BSTR a2, BSTR a3, BSTR a4, BSTR* result)
#define PLOVER_COMMAND_SIGNATURE_void_0 ()

#define PLOVER_COMMAND_CALL_BSTR_0(command) ForwardCommand(command, {}, result)
#define PLOVER_COMMAND_CALL_BSTR_1(command) ForwardCommand(command, {a0}, result)
#define PLOVER_COMMAND_CALL_BSTR_2(command) ForwardCommand(command, {a0, a1}, result)
#define PLOVER_COMMAND_CALL_BSTR_3(command) ForwardCommand(command, {a0, a1, a2}, result)
#define PLOVER_COMMAND_CALL_BSTR_4(command) ForwardCommand(command, {a0, a1, a2, a3}, result)
#define PLOVER_COMMAND_CALL_BSTR_5(command) ForwardCommand(command, {a0, a1, a2, a3, a4}, result)
#define PLOVER_COMMAND_CALL_void_0(command) ForwardCommandWithoutResult(command)

#define PLOVER_SKIP_OWN_MEMBER(member, dispid, parameters, result)
#define PLOVER_COMMAND_FORWARD(member, dispid, arguments, result, profile)       \
  STDMETHODIMP member PLOVER_COMMAND_SIGNATURE_##result##_##arguments override { \
    return PLOVER_COMMAND_CALL_##result##_##arguments(ReaderCommand::member);    \
  }
