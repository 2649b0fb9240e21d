// For tests of the JSON service front: a text the service sent or a test
// hands it, parsed (the test fails when it is no JSON), and a fixture that
// stops the service and releases every text it still had queued, so that no
// reply of one test reaches the next.
#pragma once

#include <gtest/gtest.h>
#include <json/json.h>

#include <memory>
#include <string>

#include "loginlogic_service.h"
#include "manager_fixture.h"

namespace json_service_testing {

inline Json::Value ParseJsonText(const std::string& text) {
  Json::Value value;
  Json::CharReaderBuilder builder;
  std::string errors;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &value, &errors)) << text;
  return value;
}

class JsonServiceFixture : public manager_testing::ManagerFixture {
 protected:
  void TearDown() override {
    ServiceShutDown();
    char* text = nullptr;
    while (SendMsgExport(&text)) {
      FreeExportMsg(text);
    }
    ManagerFixture::TearDown();
  }
};

}  // namespace json_service_testing
