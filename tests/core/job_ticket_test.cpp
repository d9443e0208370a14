// Reading a job ticket: line rules, keys, values, copies, the data file a ticket names, and the
// ticket naming rule.
#include "jobs/job_ticket.h"

#include <gtest/gtest.h>

#include <string>

#include "interfaces/exception.h"
#include "test_folder.h"

namespace quillaven {
namespace {

// The ticket rules are checked from tables: each row's text goes into a JobTicket and the values
// it gives are compared with the row's. Keys are looked up without regard to letter case, the
// first match wins, and neither keys nor values are trimmed. Copies are read both as raw text and
// as a number that falls back to 1.
struct TicketCase {
  const char* what;
  std::string text;
  std::string name, file, printer, copiesText;
  std::int32_t copies;
};

TEST(JobTicketTest, TakesTheFirstMatchingKeyWithoutTrimming) {
  using namespace std::string_literals;
  // The rows holding a NUL need the s suffix: a plain literal would be cut at the NUL while
  // building the string, and the ticket would never see the bytes after it.
  const TicketCase cases[] = {
      {"all four", "file=/j/a.prn\nname=Report\nprinter=cap\ncopies=3\n", "Report", "/j/a.prn",
       "cap", "3", 3},
      {"keys in any letter case", "NAME=Report\nFile=/x\nPRINTER=P", "Report", "/x", "P", "", 1},
      {"blank before = belongs to the key", "name = Report", "", "", "", "", 1},
      {"blank after = belongs to the value", "name= Report ", " Report ", "", "", "", 1},
      {"further = in the value", "name=a=b", "a=b", "", "", "", 1},
      {"first line wins", "copies=2\ncopies=5\nname=first\nName=second", "first", "", "", "2", 2},
      {"empty value still wins", "printer=\nprinter=later", "", "", "", "", 1},
      {"line without = ignored", "name\nname=x", "x", "", "", "", 1},
      {"other keys ignored", "names=x\nfilename=y\nprinters=z", "", "", "", "", 1},
      {"CR LF lines", "name=a\r\nfile=b\r\n", "a", "b", "", "", 1},
      {"lone CR lines", "name=a\rfile=b\r", "a", "b", "", "", 1},
      {"mixed line ends", "name=a\r\rfile=b\n\r\nprinter=c", "a", "b", "c", "", 1},
      {"byte-order mark is part of the first key", "\xEF\xBB\xBFname=a\nfile=b", "", "b", "", "",
       1},
      {"nothing after a NUL is read", "name=a\0\nfile=b"s, "a", "", "", "", 1},
      {"NUL in a value ends it", "file=/x\0y\nname=n"s, "", "/x", "", "", 1},
      {"empty ticket", "", "", "", "", "", 1},
      {"bytes taken as they are", "printer=Drucker \xE4\nfile=/t/\xE9.prn", "", "/t/\xE9.prn",
       "Drucker \xE4", "", 1},
  };
  // Every check names its row, since a failure in the loop does not show which one it came from.
  for (const auto& c : cases) {
    const JobTicket ticket(c.text);
    EXPECT_EQ(ticket.Name(), c.name) << c.what;
    EXPECT_EQ(ticket.File(), c.file) << c.what;
    EXPECT_EQ(ticket.Printer(), c.printer) << c.what;
    EXPECT_EQ(ticket.CopiesText(), c.copiesText) << c.what;
    EXPECT_EQ(ticket.Copies(), c.copies) << c.what;
  }
}

TEST(JobTicketTest, ConvertsCopiesWithDefaultOne) {
  // Leading blanks, a sign and the hexadecimal prefixes "$", "x" and "0X" are accepted; a leading
  // tab or a trailing blank makes the whole value fail. Decimal 2147483648 is one past INT32_MAX
  // and gives 1, whereas $FFFFFFFF fills all 32 bits and gives -1. Zero and negative numbers are
  // passed on, not replaced by the default.
  const struct {
    const char* value;
    std::int32_t copies;
  } cases[] = {
      {"abc", 1},
      {" 7", 7},
      {"7 ", 1},
      {"$10", 16},
      {"", 1},
      {"x1f", 31},
      {"0X10", 16},
      {"-3", -3},
      {"+4", 4},
      {"0", 0},
      {"\t7", 1},
      {"1.5", 1},
      {"2147483647", INT32_MAX},
      {"2147483648", 1},
      {"$FFFFFFFF", -1},
      {"  -$a", -10},
  };
  for (const auto& c : cases) {
    const JobTicket ticket(std::string("copies=") + c.value);
    EXPECT_EQ(ticket.Copies(), c.copies) << '"' << c.value << '"';
    // The raw text stays as written even where the number fell back to 1.
    EXPECT_EQ(ticket.CopiesText(), c.value);
  }
  EXPECT_EQ(JobTicket("name=x").Copies(), 1) << "missing copies";
}

TEST(JobTicketTest, KeepsEveryLineInOrder) {
  // The line without "=" is kept although no key can match it, and the closing CR LF starts no
  // fourth, empty line.
  const JobTicket ticket("b=2\nno equals\na=1\r\n");
  ASSERT_EQ(ticket.Params().Count(), 3u);
  EXPECT_EQ(ticket.Params()[0], "b=2");
  EXPECT_EQ(ticket.Params()[1], "no equals");
  EXPECT_EQ(ticket.Params()[2], "a=1");
}

TEST(JobTicketTest, TheTicketOfADataFileIsItsPathWithJobAppended) {
  // The extension is added, not exchanged, so report.prn and report get different tickets. An
  // empty path is not refused and gives just the suffix.
  EXPECT_EQ(TicketFileNameOf("/jobs/report.prn"), "/jobs/report.prn.job");
  EXPECT_EQ(TicketFileNameOf("/jobs/report"), "/jobs/report.job");
  EXPECT_EQ(TicketFileNameOf(""), ".job");
}

TEST(JobTicketTest, TheDataFileATicketNamesIsReadFromTheTicketFile) {
  using namespace std::string_literals;
  const testing::TestFolder folder;
  const struct {
    const char* what;
    std::string text;
    std::string dataFile;
  } cases[] = {
      {"the file line", "name=a\nfile=/j/a.prn\nprinter=p\n", "/j/a.prn"},
      {"first file line, key in any case", "FILE=/j/first\r\nfile=/j/second", "/j/first"},
      {"nothing trimmed", "file= /j/a b \n", " /j/a b "},
      {"no file line", "name=a\nfiles=/j/a\n", ""},
      {"empty ticket", "", ""},
      {"nothing after a NUL", "name=a\0\nfile=/j/a"s, ""},
  };
  for (const auto& c : cases) {
    const std::string ticket = folder / "a.prn.job";
    testing::WriteBytes(ticket, c.text);
    EXPECT_EQ(DataFileNamedBy(ticket), c.dataFile) << c.what;
  }
}

TEST(JobTicketTest, ATicketThatCannotBeReadIsAnOpenError) {
  const testing::TestFolder folder;
  const std::string missing = folder / "missing.prn.job";
  try {
    DataFileNamedBy(missing);
    ADD_FAILURE() << "a missing ticket was read";
  } catch (const EFOpenError& error) {
    EXPECT_EQ(error.Message(), "Cannot open file " + missing);
  }
}

}  // namespace
}  // namespace quillaven
