#include <gtest/gtest.h>

#include "testbed/wine_tools.h"

namespace testbed {
namespace {

// What Wine's `reg query <key> /s` prints, CR LF line ends included.
const char kOutput[] =
    "\r\n"
    "HKEY_CLASSES_ROOT\\CLSID\\{54A61884-0949-41BE-8FB9-DB55BCCE486C}\r\n"
    "    (Default)    REG_SZ    Wren Control\r\n"
    "\r\n"
    "HKEY_CLASSES_ROOT\\CLSID\\{54A61884-0949-41BE-8FB9-DB55BCCE486C}\\Control\r\n"
    "\r\n"
    "HKEY_CLASSES_ROOT\\CLSID\\{54A61884-0949-41BE-8FB9-DB55BCCE486C}\\InprocServer32\r\n"
    "    (Default)    REG_SZ    Z:\\work\\a    b\\Wren.ocx\r\n"
    "    ThreadingModel    REG_SZ    Apartment\r\n"
    "    Empty    REG_SZ    \r\n"
    "\r\n"
    "HKEY_CLASSES_ROOT\\CLSID\\{54A61884-0949-41BE-8FB9-DB55BCCE486C}\\MiscStatus\\1\r\n"
    "    (Default)    REG_SZ    131473\r\n"
    "\r\n";

TEST(RegQuery, ReadsKeysRelativeToTheFirstAndTheirValues) {
  RegTree tree = ParseRegQuery(kOutput);
  EXPECT_EQ(tree.key_count(), 4u) << tree.Dump();
  EXPECT_EQ(tree.Data("", "(Default)"), "Wren Control");
  EXPECT_TRUE(tree.HasKey("Control"));
  EXPECT_FALSE(tree.HasKey("Programmable"));
  // Data keeps inner runs of blanks; an empty value is there with empty data.
  EXPECT_EQ(tree.Data("InprocServer32", "(Default)"), "Z:\\work\\a    b\\Wren.ocx");
  EXPECT_EQ(tree.Data("InprocServer32", "Empty"), "");
  EXPECT_EQ(tree.Get("InprocServer32", "ThreadingModel")->type, "REG_SZ");
  EXPECT_EQ(tree.Data("MiscStatus\\1", "(Default)"), "131473");
  EXPECT_EQ(tree.Data("InprocServer32", "Missing"), "<missing>");
}

TEST(RegQuery, NamesCompareWithoutCase) {
  RegTree tree = ParseRegQuery(kOutput);
  EXPECT_EQ(tree.Data("INPROCSERVER32", "threadingmodel"), "Apartment");
  EXPECT_TRUE(tree.HasKey("control"));
}

TEST(RegQuery, NothingPrintedGivesAnEmptyTree) {
  EXPECT_EQ(ParseRegQuery("").key_count(), 0u);
  EXPECT_EQ(ParseRegQuery("reg: Unable to find the specified registry key\r\n").key_count(), 0u);
}

}  // namespace
}  // namespace testbed
