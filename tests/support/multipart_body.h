// Reads a multipart/form-data body as the HTTPS test server hands it over (the
// parts as its HTTP library parsed them with the request's boundary, written out
// again in the canonical form):
//
//   auto form = zel_test::ParseMultipart(request.header("Content-Type"), request.body);
//   ASSERT_TRUE(form.valid);
//   const zel_test::FormPart* file = form.find("file");
//
// The reader is strict on what a client must send (the boundary named in the
// Content-Type, CRLF line ends, a closing delimiter) so that a malformed body
// fails the test instead of being half read.
#pragma once

#include <cctype>
#include <string>
#include <vector>

namespace zel_test {

struct FormPart {
  std::string name;         // the name of Content-Disposition
  std::string fileName;     // its filename, "" when none
  bool hasFileName = false;
  std::string contentType;  // the part's Content-Type, "" when none
  std::string data;
};

struct MultipartForm {
  bool valid = false;
  std::string boundary;
  std::vector<FormPart> parts;  // in body order

  const FormPart* find(const std::string& name) const {
    for (const FormPart& part : parts) {
      if (part.name == name) return &part;
    }
    return nullptr;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> result;
    for (const FormPart& part : parts) result.push_back(part.name);
    return result;
  }
};

namespace multipart_detail {

inline std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

inline std::string Trim(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return std::string();
  size_t end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

// The value of `key` in a header value of "; key=value" pairs, quotes removed.
inline bool Parameter(const std::string& header, const std::string& key, std::string* value) {
  size_t at = 0;
  while ((at = header.find(';', at)) != std::string::npos) {
    ++at;
    size_t equals = header.find('=', at);
    if (equals == std::string::npos) return false;
    if (Lower(Trim(header.substr(at, equals - at))) != key) continue;
    std::string raw = header.substr(equals + 1);
    raw = Trim(raw);
    if (!raw.empty() && raw[0] == '"') {
      size_t close = raw.find('"', 1);
      if (close == std::string::npos) return false;
      *value = raw.substr(1, close - 1);
    } else {
      *value = Trim(raw.substr(0, raw.find(';')));
    }
    return true;
  }
  return false;
}

}  // namespace multipart_detail

inline MultipartForm ParseMultipart(const std::string& contentType, const std::string& body) {
  using namespace multipart_detail;
  MultipartForm form;
  if (Lower(Trim(contentType.substr(0, contentType.find(';')))) != "multipart/form-data") return form;
  if (!Parameter(contentType, "boundary", &form.boundary) || form.boundary.empty()) return form;
  const std::string delimiter = "--" + form.boundary;
  size_t at = body.find(delimiter);
  if (at != 0) return form;  // nothing but the delimiter may lead
  at += delimiter.size();
  for (;;) {
    if (body.compare(at, 2, "--") == 0) {
      form.valid = true;  // the closing delimiter
      return form;
    }
    if (body.compare(at, 2, "\r\n") != 0) return form;
    at += 2;
    size_t headersEnd = body.find("\r\n\r\n", at);
    if (headersEnd == std::string::npos) return form;
    FormPart part;
    size_t line = at;
    bool disposition = false;
    while (line < headersEnd) {
      size_t lineEnd = body.find("\r\n", line);
      if (lineEnd == std::string::npos || lineEnd > headersEnd) lineEnd = headersEnd;
      std::string text = body.substr(line, lineEnd - line);
      size_t colon = text.find(':');
      if (colon == std::string::npos) return form;
      std::string name = Lower(Trim(text.substr(0, colon)));
      std::string value = Trim(text.substr(colon + 1));
      if (name == "content-disposition") {
        if (Lower(Trim(value.substr(0, value.find(';')))) != "form-data") return form;
        if (!Parameter(value, "name", &part.name)) return form;
        part.hasFileName = Parameter(value, "filename", &part.fileName);
        disposition = true;
      } else if (name == "content-type") {
        part.contentType = value;
      }
      line = lineEnd + 2;
    }
    if (!disposition) return form;
    size_t dataBegin = headersEnd + 4;
    size_t next = body.find("\r\n" + delimiter, dataBegin);
    if (next == std::string::npos) return form;
    part.data = body.substr(dataBegin, next - dataBegin);
    form.parts.push_back(std::move(part));
    at = next + 2 + delimiter.size();
  }
}

}  // namespace zel_test
