/*
 * Pins down the error type as a code plus optional text. Truth follows the code, and message()
 * returns the stored text or, when that is empty, what the code's category says for the number.
 * The later tests cover the category object, the printf-style formatter and the value-or-error
 * return type built on Error.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "lumidrex/core/Error.h"

namespace lumidrex {
namespace {

TEST(Error, TruthAndTextFollowTheCodeTable) {
  struct Case {
    ErrorCode code;
    std::string stored;
    bool failed;
    std::string text;
  };
  const Case cases[] = {
      {ErrorCode::ok, "", false, "OK"},
      {ErrorCode::not_supported_format, "", true, "Not supported format"},
      {ErrorCode::invalid_data, "", true, "Unknown error"},
      {ErrorCode::not_found, "", true, "Unknown error"},
      {ErrorCode::invalid_data, "Preference db is read only", true, "Preference db is read only"},
  };
  for (const auto& c : cases) {
    const Error e(c.code, c.stored);
    EXPECT_EQ(static_cast<bool>(e), c.failed) << static_cast<int>(c.code);
    EXPECT_EQ(e.message(), c.text) << static_cast<int>(c.code);
    // std::error_code compares categories by address, so a second instance of the category would
    // make equal codes unequal.
    EXPECT_EQ(&e.code.category(), &error_category());
  }
  EXPECT_FALSE(Error());
  EXPECT_EQ(Error().message(), "OK");
  EXPECT_EQ(Error().code.value(), 0);
}

TEST(Error, EmptyTextFallsBackToTheCodesOwnCategory) {
  // The text comes from the category the code carries, for success too.
  const Error foreign_success(std::error_code(0, std::generic_category()), "");
  EXPECT_FALSE(foreign_success);
  EXPECT_EQ(foreign_success.message(), std::generic_category().message(0));
  const Error foreign_failure(std::error_code(ENOENT, std::generic_category()), "");
  EXPECT_EQ(foreign_failure.message(), std::generic_category().message(ENOENT));
  EXPECT_EQ(Error(std::error_code(0, std::generic_category()), "kept").message(), "kept");
}

TEST(Error, CategoryNameAndEquivalence) {
  EXPECT_STREQ(error_category().name(), "Lumidrex");
  EXPECT_EQ(&error_category(), &error_category());
  const std::error_code foreign(605, std::generic_category());
  // The standard's default equivalent() also demands the same category and would be false here.
  // This category matches on the number alone.
  EXPECT_TRUE(error_category().equivalent(foreign, 605));
  EXPECT_FALSE(error_category().equivalent(foreign, 604));
  // An ErrorCode converts to a std::error_code of the system's category.
  const std::error_code converted = ErrorCode::no_access;
  EXPECT_EQ(converted.value(), 605);
  EXPECT_EQ(&converted.category(), &error_category());
}

TEST(Error, FormatErrorPrefixesAndCutsAt1023Bytes) {
  EXPECT_EQ(format_error("x=%d", 5), "Lumidrex error: x=5");
  EXPECT_EQ(format_error("%s", ""), "Lumidrex error: ");
  // The limit applies to the formatted text and not to the prefix: 2000 bytes become 16 of prefix
  // plus 1023.
  const std::string long_text(2000, 'a');
  const auto text = format_error("%s", long_text.c_str());
  EXPECT_EQ(text, "Lumidrex error: " + std::string(1023, 'a'));
}

TEST(Error, ExpectedCarriesValueOrError) {
  expected<int> good = 3;
  expected<int> bad = unexpected(Error(ErrorCode::not_found, "missing"));
  // The has_value() checks come first because dereferencing an expected that holds an error is
  // undefined, whereas value() throws.
  ASSERT_TRUE(good.has_value());
  EXPECT_EQ(*good, 3);
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().value(), 602);
  EXPECT_THROW((void)bad.value(), std::bad_expected_access<Error>);
}

}  // namespace
}  // namespace lumidrex
