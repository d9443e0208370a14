// Reading the four values of a job ticket, and the rules that tie a ticket to its data file.
#include "jobs/job_ticket.h"

#include "base/sysutils.h"

namespace quillaven {
namespace {

inline constexpr char kNameKey[] = "name";
inline constexpr char kFileKey[] = "file";
inline constexpr char kPrinterKey[] = "printer";
inline constexpr char kCopiesKey[] = "copies";
inline constexpr std::int32_t kDefaultCopies = 1;
inline constexpr char kTicketExtension[] = ".job";
inline constexpr char kNamePadding[] = "   ";

}  // namespace

JobTicket::JobTicket(std::string_view text) {
  params_.SetText(text);
  name_ = params_.Value(kNameKey);
  file_ = params_.Value(kFileKey);
  printer_ = params_.Value(kPrinterKey);
  copiesText_ = params_.Value(kCopiesKey);
  copies_ = StrToIntDef(copiesText_, kDefaultCopies);
}

std::string DataFileNamedBy(const std::string& ticketPath) {
  StringList lines;
  lines.LoadFromFile(ticketPath);
  return JobTicket(lines.Text()).File();
}

std::string TicketFileNameOf(const std::string& dataFileName) {
  return dataFileName + kTicketExtension;
}

std::string ConvertedJobName(const std::string& name, const TextConverter& converter) {
  return converter.Utf8ToAnsi(name + kNamePadding);
}

}  // namespace quillaven
