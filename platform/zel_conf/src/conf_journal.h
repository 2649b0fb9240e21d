// The stand-in's one journal, for the stand-in's other source files: journals
// a call with its record bytes and fields and returns its result (a forced
// code when a test set one, else `result`).
#pragma once

#include <map>
#include <string>

#include "platform_common/wiped_bytes.h"

namespace zel_conf_internal {

int RecordCall(const char* function, platform_common::Bytes record, std::map<std::string, std::string> fields,
               int result = 0);

// The scripted answers of the queries (see zel_conf/testing.h), for the
// stand-in's other source files.
int ScriptedIsInConf();
int ScriptedIsJoiningConf();
int ScriptedConfMngIsOk();
std::string ScriptedKeyLogZipName();

// Answers a management probe as the test scripted it (conf_injector.cpp).
void AnswerMngDetect(unsigned int gatewaySno);

}  // namespace zel_conf_internal
