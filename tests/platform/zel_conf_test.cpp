// The conference-module stand-in: it keeps the callback it is given, and its
// copy of the login parameters outlives the caller's record and heap texts.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "zel_conf/records.h"
#include "zel_conf/testing.h"
#include "zel_conf/zel_conf.h"

namespace {

void firstCallback(unsigned int, int, int, void*, int) {}
void secondCallback(unsigned int, int, int, void*, int) {}

class ZelConfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zel_conf_testing::Reset();
    zel_conf_testing::ClearRegisteredCallback();
  }
  void TearDown() override {
    zel_conf_testing::Reset();
    zel_conf_testing::ClearRegisteredCallback();
  }
};

TEST_F(ZelConfTest, KeepsTheLastCallbackItAcceptedAndSurvivesAReset) {
  EXPECT_EQ(0, SdkPrivateCallConfManager::InitAndSetSipCallback(&firstCallback));
  zel_conf_testing::Reset();
  EXPECT_EQ(&firstCallback, zel_conf_testing::RegisteredCallback());

  // A refused registration leaves the earlier one in place.
  zel_conf_testing::ForceResult("InitAndSetSipCallback", 9, 1);
  EXPECT_EQ(9, SdkPrivateCallConfManager::InitAndSetSipCallback(&secondCallback));
  EXPECT_EQ(&firstCallback, zel_conf_testing::RegisteredCallback());
  EXPECT_EQ(0, SdkPrivateCallConfManager::InitAndSetSipCallback(&secondCallback));
  EXPECT_EQ(&secondCallback, zel_conf_testing::RegisteredCallback());
  EXPECT_EQ(2u, zel_conf_testing::CallCount("InitAndSetSipCallback"));  // the first went with the reset
}

TEST_F(ZelConfTest, TheLoginParametersAreCopiedWithTheTextsBehindTheirPointers) {
  auto param = std::make_unique<tagZelLoginParam>();
  std::memset(param.get(), 0, sizeof(tagZelLoginParam));
  param->sip_reginfo.login_flag = 1;
  std::strcpy(param->token, "token-abc");
  char jwt[] = "jwt-text";
  param->jwtToken = jwt;
  zel_conf_testing::ForceResult("ConfigAndRegisterSip", 77, 1);
  EXPECT_EQ(77, SdkPrivateCallConfManager::ConfigAndRegisterSip(*param));
  // The caller wipes its record and texts right after the call.
  std::memset(jwt, 0, sizeof(jwt));
  std::memset(param.get(), 0, sizeof(tagZelLoginParam));
  EXPECT_EQ(0, SdkPrivateCallConfManager::ConfigAndRegisterSip(*param));

  const std::vector<zel_conf_testing::LoginParamCall> calls = zel_conf_testing::LoginParamCalls();
  ASSERT_EQ(2u, calls.size());
  EXPECT_EQ(77, calls[0].result);
  EXPECT_EQ(1, calls[0].param->sip_reginfo.login_flag);
  EXPECT_STREQ("token-abc", calls[0].param->token);
  EXPECT_EQ(std::optional<std::string>("jwt-text"), calls[0].jwtToken);
  EXPECT_EQ(std::nullopt, calls[0].qpaVqeParam);
  // The copy never hands out the caller's pointers.
  EXPECT_EQ(nullptr, calls[0].param->jwtToken);
  EXPECT_EQ(std::nullopt, calls[1].jwtToken);
  EXPECT_EQ(0, calls[1].param->sip_reginfo.login_flag);
}

}  // namespace
