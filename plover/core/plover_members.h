#pragma once
// The 23 members of the dual interface _Plover, one entry each, in DISPID order: the one
// list the shell's forwards, the reader commands' profiles and the fuzz target expand,
// and the build checks against the IDL of the type library (cmake/member_list_check.cmake).
//
//   OWN(member, DISPID, "parameter types", "result type")
//       a member with code of its own in the shell: the text conversions, DelayTime,
//       the port and the unasked data;
//   COMMAND(member, DISPID, arguments, result, profile row)
//       a reader command: `arguments` BSTR parameters, a BSTR result (or void, none),
//       and its profile (only command_profiles.cpp expands the row; see the helpers there:
//       the first wait, threshold, status rows, other row, second wait, separator,
//       no-reply text, error result; then the arguments' layout).
//
// Comments inside the list are /* */: every line ends in a continuation.
#define PLOVER_MEMBERS(OWN, COMMAND)                                                                  \
  OWN(funHexToStr, 0x60030001, "BSTR", "BSTR")                                                          \
  OWN(funGetCharHex, 0x60030003, "BSTR", "BSTR")                                                        \
  OWN(FunGetEveData, 0x60030004, "", "VARIANT")                                                         \
  OWN(DecToHex0, 0x60030005, "BSTR", "BSTR")                                                            \
  OWN(HexToDec, 0x60030006, "BSTR", "BSTR")                                                             \
  OWN(DelayTime, 0x60030007, "long", "void")                                                            \
  OWN(OpenPort1, 0x60030009, "BSTR,BSTR", "VARIANT_BOOL")                                               \
  OWN(OpenPort2, 0x6003000A, "BSTR,BSTR", "VARIANT_BOOL")                                               \
  OWN(closePort, 0x6003000B, "", "VARIANT_BOOL")                                                        \
  /* AA FF B0 <count> <time> <delay> <LED time> chk. */                                                 \
  COMMAND(FunBeepLED, 0x6003000C, 4, BSTR,                                                              \
          Profile(0xB0, kStrict, 4, {{{0xB0}, u"1 ", 0}, {{0xBA}, u"2 ", 0}}, {u"3 ", 0}, S::kNone,     \
                  kBlank, u"0 ", u"0 ")                                                                 \
              .Taking({Byte(0), Byte(1), Byte(2), Byte(3)}))                                            \
  /* AA FF 40 15, sent and not awaited: whatever the reader answers stays in the buffer. */            \
  COMMAND(FunCloseCard, 0x6003000D, 0, void, SentOnly(kCloseCardCommand))                               \
  /* AA FF 50 <sector> <key type> <6 key bytes> chk. Key management tells success from failure */     \
  /* by one row only. */                                                                                \
  COMMAND(FunDownPass, 0x6003000E, 3, BSTR,                                                             \
          Profile(0x50, kStrict, 3, {{{0x50}, u"1 ", 0}}, {u"2 ", 0}, S::kNone, kBlank, u"0 ", u"")     \
              .Taking({Byte(0), Byte(1), Hex(2, kKeyBytes)}))                                           \
  /* Always AA FF 60 35. */                                                                             \
  COMMAND(FunSavePass, 0x6003000F, 0, BSTR,                                                             \
          Profile(0x60, kStrict, 3, {{{0x60}, u"1 ", 0}}, {u"2 ", 0}, S::kNone, kBlank, u"0 ", u""))    \
  /* AA FF 20 <block> <key type> <6 key bytes> <16 data bytes> chk. */                                  \
  COMMAND(FunWrite, 0x60030010, 4, BSTR,                                                                \
          BlockWrite(0x20).Taking({Byte(0), Byte(1), Hex(2, kKeyBytes), Hex(3, kBlockBytes)}))          \
  COMMAND(FunWriteTwo, 0x60030011, 3, BSTR,                                                             \
          BlockWrite(0x21).Taking({Byte(0), Byte(1), Hex(2, kBlockBytes)}))                             \
  /* AA FF 30 <operation> <block> <key type> <6 key bytes> <A3 A2 A1 A0> chk. The two value */          \
  /* operations differ in what a second-wait time-out and an error give. */                             \
  COMMAND(FunWriteAdd, 0x60030012, 5, BSTR,                                                             \
          Profile(0x30, kStrict, 3, ValueRows(0x30), {u"5 ", 8}, S::kStrictTimeoutZero, kNoSeparator,   \
                  u"0 ", u"0")                                                                          \
              .AmountFirst(0, kOperationAmountRefused)                                                  \
              .Taking({Byte(1), Byte(2), Byte(3), Hex(4, kKeyBytes), Amount()}))                        \
  COMMAND(FunWriteAddTwo, 0x60030013, 4, BSTR,                                                          \
          Profile(0x31, kStrict, 3, ValueRows(0x31), {u"5 ", 8}, S::kStrictTimeoutText, kNoSeparator,   \
                  u"0 ", u"")                                                                           \
              .AmountFirst(0, kOperationAmountRefused)                                                  \
              .Taking({Byte(1), Byte(2), Byte(3), Amount()}))                                           \
  /* AA FF 10 <block> <key type> <6 key bytes> chk. The control neither checks the reply's */         \
  /* check byte nor cuts the block out of the reply: every byte goes back as hex. */                    \
  COMMAND(FunRead, 0x60030014, 3, BSTR, BlockRead(0x10).Taking({Byte(0), Byte(1), Hex(2, kKeyBytes)}))  \
  COMMAND(FunReadTwo, 0x60030015, 2, BSTR, BlockRead(0x11).Taking({Byte(0), Byte(1)}))                  \
  /* AA FF C0 <32 display bytes, blank-padded> chk; the LCD confirms with C0 84. Without an */         \
  /* answer the script gets the frame it sent, for diagnosis. */                                        \
  COMMAND(FunShowLCD, 0x60030016, 1, BSTR,                                                              \
          Profile(0xC0, kFinalLook, 4, {{{0xC0, 0x84}, u"1 ", 0}}, {u"2 ", 0}, S::kNone, kNoSeparator,  \
                  u"0 ", std::u16string(kFalseText))                                                    \
              .Taking({Display(0, kDisplayBytes)})                                                      \
              .ShowingTheFrameUnanswered())                                                             \
  /* The value-block writes: the block write of the amount's 16-byte image. The block text is */       \
  /* read first, untrapped: outside 0..255 it fails the call before the amount is looked at. */        \
  COMMAND(FunWriteNum, 0x60030018, 4, BSTR,                                                             \
          BlockWrite(0x20).ByteFirst(1).AmountFirst(0, kFalseText)                                      \
              .Taking({Byte(1), Byte(2), Hex(3, kKeyBytes), ValueBlock(1)}))                            \
  COMMAND(FunWriteNumTwo, 0x60030019, 3, BSTR,                                                          \
          BlockWrite(0x21).ByteFirst(1).AmountFirst(0, kFalseText).Taking({Byte(1), Byte(2), ValueBlock(1)})) \
  /* AA FF 70 <search mode> chk. Untrapped. */                                                          \
  COMMAND(FunFindCard, 0x6003001A, 1, BSTR,                                                             \
          Profile(0x70, kFinalLook, 3, {{{0xA0}, u"2 ", 4}, {{0x70}, u"1 ", 8}}, {u"2 ", 8},            \
                  S::kFinalLook, kNoSeparator, u"0 ", kUntrapped)                                       \
              .Taking({Byte(0)}))
