// Appending through an unbuffered file stream opened for update, which never creates the file.
#include "interfaces/file_appender.h"

#include <cerrno>
#include <fstream>

#include "interfaces/last_in_out_error.h"

namespace quillaven {

// Unbuffered, so the text goes out in one write after one seek to the end.
void StandardFileAppender::Append(const std::string& path, const std::string& text) const {
  std::ofstream file;
  file.rdbuf()->pubsetbuf(nullptr, 0);
  file.open(path, std::ios::in | std::ios::out | std::ios::binary | std::ios::ate);
  if (!file.is_open()) throw LastInOutError(errno);
  const bool written = static_cast<bool>(file.write(text.data(), text.size()));
  const int code = errno;
  file.close();
  if (!file && written) throw LastInOutError(errno);
  if (!written) throw LastInOutError(code);
}

}  // namespace quillaven
