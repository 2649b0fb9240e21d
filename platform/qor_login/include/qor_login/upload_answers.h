// Scripted answers of the stand-in's upload-address requests (scripted_answers.h).
#pragma once

#include <string>

#include "qor_login/scripted_answers.h"

namespace qor_login_testing {

// The address that an answer hands over.
struct UploadAddress {
  std::string url;
  std::string contentType;
  std::string method;
};

// QOR_LOGIN_EVT_REQUEST_UPLOAD_KEYLOG_URL_RESULT with `code` as its result: the
// request's folder, zip name and flag echoed, and `address`. For the script of
// qor_login_request_upload_keylog_url.
AnswerBuilder KeyLogUrlAnswer(int code, UploadAddress address);
// QOR_LOGIN_EVT_REQUEST_VEK_URL_RESULT with `code` and `address`. For the script
// of qor_login_request_audio_frequency_upload_info.
AnswerBuilder AudioUploadUrlAnswer(int code, UploadAddress address);

}  // namespace qor_login_testing
