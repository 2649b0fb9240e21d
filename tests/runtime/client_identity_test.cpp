// The client identity that the login record derives from its client type and
// the collaboration-product flag: every row of the tables, one test per getter.
#include <gtest/gtest.h>

#include <string>

#include "loginlogic_login_records.h"

namespace loginlogic {
namespace {

// One client type with the answer expected from each getter. The rows are filled by position, so a
// new field has to go in at the same place in every row; two neighbouring texts that are swapped
// would still compile.
struct IdentityRow {
  int clientType;
  const char* terminal;
  const char* sip;
  const char* multiApp;
  const char* gateway;
  const char* middleGround;  // for isNuvlet true; always empty otherwise
  const char* softwareNuvlet;
  const char* softwareOther;
  LOGINLOGIC_E_CLIENTTYPE clientClass;
  // Kept apart from clientClass because the two disagree: the pads (5, 6, 11) and the TV (4) count
  // as mobile here, yet their class is PC.
  int mobile;
  int middleGroundAuth;  // for isNuvlet true and isAnonymous 0
  int nuvletPhoneOrPad;  // for isNuvlet true and isAnonymous 0
};

// Short names that keep the table rows readable.
constexpr LOGINLOGIC_E_CLIENTTYPE PC = LOGINLOGIC_E_CLIENTTYPE_PC;
constexpr LOGINLOGIC_E_CLIENTTYPE PHONE = LOGINLOGIC_E_CLIENTTYPE_MOBILE;

// Texts are compared exactly, so letter case counts: type 0 has the gateway text "Nuvlet-desktop",
// the default row "Nuvlet-Desktop". The last three rows take the number just above the known
// range, a negative one and a distant one.
const IdentityRow kRows[] = {
    {0, "PC", "Nuvlet-desktop", "open-desktop", "Nuvlet-desktop", "Nuvlet-meeting", "Nuvlet-windows",
     "corvamund-windows", PC, 0, 1, 0},
    {1, "PC", "Nuvlet-desktop", "open-desktop", "Nuvlet-desktop", "Nuvlet-mac", "Nuvlet-MAC", "corvamund-MAC", PC, 0,
     1, 0},
    {2, "Mobile", "Nuvlet-mobile", "open-mobile", "Nuvlet-Mobile", "", "Nuvlet-android", "corvamund-android", PHONE, 1,
     0, 1},
    {3, "Mobile", "Nuvlet-mobile", "open-mobile", "Nuvlet-Mobile", "", "Nuvlet-ios", "corvamund-ios", PHONE, 1, 0, 1},
    {4, "TV", "zamvel-vision", "zamvel-vision", "zamvel-vision", "", "zamvel-vision", "zamvel-vision", PC, 1, 0, 0},
    {5, "Pad", "Nuvlet-pad", "open-pad", "Ombrel Mobile Pad", "", "Nuvlet-pad-android", "corvamund-android", PC, 1, 0,
     1},
    {6, "Pad", "Nuvlet-pad", "open-pad", "Ombrel Mobile Pad", "", "Nuvlet-pad-ios", "corvamund-ios", PC, 1, 0, 1},
    {7, "Rooms", "Nuvlet-desktop", "open-desktop", "Nuvlet-desktop (IWB)", "Nuvlet-board", "corvamund-windows",
     "corvamund-windows", PC, 0, 1, 0},
    {8, "Rooms", "Nuvlet-rooms", "Nuvlet-rooms", "Nuvlet-rooms", "", "Nuvlet-smartrooms", "corvamund-smartrooms", PC,
     0, 0, 0},
    {9, "PC", "Nuvlet-desktop", "open-desktop", "Nuvlet-desktop", "", "Nuvlet-oh-pc", "corvamund-oh-pc", PC, 0, 0, 0},
    {10, "Mobile", "Nuvlet-mobile", "open-mobile", "Nuvlet-Mobile", "", "Nuvlet-oh-mobile", "corvamund-oh-mobile",
     PHONE, 1, 0, 1},
    {11, "Pad", "Nuvlet-pad", "open-pad", "Ombrel Mobile Pad", "", "Nuvlet-oh-mobile", "corvamund-oh-mobile", PC, 1, 0,
     1},
    // Any other number falls to the default row.
    {12, "Unknow", "Nuvlet-desktop", "Nuvlet-desktop", "Nuvlet-Desktop", "", "corvamund-windows", "corvamund-windows",
     PC, 0, 0, 0},
    {-1, "Unknow", "Nuvlet-desktop", "Nuvlet-desktop", "Nuvlet-Desktop", "", "corvamund-windows", "corvamund-windows",
     PC, 0, 0, 0},
    {1000, "Unknow", "Nuvlet-desktop", "Nuvlet-desktop", "Nuvlet-Desktop", "", "corvamund-windows",
     "corvamund-windows", PC, 0, 0, 0},
};

// Returns a fresh record on each call, so nothing a getter stores can carry over into the next
// check. Fields not set here keep their defaults, and the record is no guest unless the caller
// says so.
AuthorizeInfoEnhance RecordFor(int clientType, bool isNuvlet, int isAnonymous = 0) {
  AuthorizeInfoEnhance record;
  record.clientType = clientType;
  record.isNuvlet = isNuvlet;
  record.isAnonymous = isAnonymous;
  return record;
}

TEST(ClientIdentity, TerminalType) {
  for (const IdentityRow& row : kRows) {
    // The row has a single expected text, so running both values shows that the product flag has
    // no influence here.
    for (bool nuvlet : {true, false}) {
      EXPECT_EQ(RecordFor(row.clientType, nuvlet).getTerminalType(), row.terminal) << row.clientType;
    }
  }
}

// Covers the four combinations of transport and product flag for each row, all with the same
// expected text.
TEST(ClientIdentity, SipUserAgentIsTheSameForBothTransports) {
  for (const IdentityRow& row : kRows) {
    for (bool tls : {true, false}) {
      EXPECT_EQ(RecordFor(row.clientType, true).getSipUserAgent(tls), row.sip) << row.clientType;
      EXPECT_EQ(RecordFor(row.clientType, false).getSipUserAgent(tls), row.sip) << row.clientType;
    }
  }
}

TEST(ClientIdentity, MultiAppLoginUserAgent) {
  for (const IdentityRow& row : kRows) {
    EXPECT_EQ(RecordFor(row.clientType, true).getMultiAppLoginUserAgent(), row.multiApp) << row.clientType;
    EXPECT_EQ(RecordFor(row.clientType, false).getMultiAppLoginUserAgent(), row.multiApp) << row.clientType;
  }
}

TEST(ClientIdentity, GatewayUserAgentIsFilledOnceFromTheTable) {
  for (const IdentityRow& row : kRows) {
    // A named record is needed, because the getter stores its result in the record and the
    // following lines look at that stored value.
    AuthorizeInfoEnhance record = RecordFor(row.clientType, true);
    EXPECT_EQ(record.getKroUserAgent(), row.gateway) << row.clientType;
    EXPECT_EQ(record.kroUserAgent, row.gateway) << row.clientType;
    // Kept once filled, also when the client type changes and in later copies.
    record.clientType = (row.clientType == 4) ? 8 : 4;
    // For row 2 the first call stored "Nuvlet-Mobile"; the type is now 4, whose own text is
    // "zamvel-vision", yet the stored text must come back. Row 4 switches to 8 instead, as setting
    // 4 again would change nothing.
    EXPECT_EQ(record.getKroUserAgent(), row.gateway) << row.clientType;
    AuthorizeInfoEnhance copy(record);
    EXPECT_EQ(copy.getKroUserAgent(), row.gateway) << row.clientType;
  }

  // A text set before the first call wins over the table: type 2 would give "Nuvlet-Mobile" and
  // type 7 "Nuvlet-desktop (IWB)", but neither may replace it.
  AuthorizeInfoEnhance hostSet = RecordFor(2, false);
  hostSet.kroUserAgent = "Host-Agent/1.0";
  EXPECT_EQ(hostSet.getKroUserAgent(), "Host-Agent/1.0");
  hostSet.clientType = 7;
  EXPECT_EQ(hostSet.getKroUserAgent(), "Host-Agent/1.0");
}

TEST(ClientIdentity, MiddleGroundUserAgentOnlyForTheCollaborationProduct) {
  for (const IdentityRow& row : kRows) {
    EXPECT_EQ(RecordFor(row.clientType, true).getMiddleGroundUserAgent(), row.middleGround) << row.clientType;
    // Without the product flag the result is empty even for types that have a text, such as 0 with
    // "Nuvlet-meeting".
    EXPECT_EQ(RecordFor(row.clientType, false).getMiddleGroundUserAgent(), "") << row.clientType;
  }
}

TEST(ClientIdentity, SoftwareTypeFromTheTableUnlessConfigured) {
  for (const IdentityRow& row : kRows) {
    EXPECT_EQ(RecordFor(row.clientType, true).getSoftwareType(), row.softwareNuvlet) << row.clientType;
    EXPECT_EQ(RecordFor(row.clientType, false).getSoftwareType(), row.softwareOther) << row.clientType;
    for (bool nuvlet : {true, false}) {
      // The configured text takes precedence for both products and for unknown client types, so it
      // is tried on every row.
      AuthorizeInfoEnhance configured = RecordFor(row.clientType, nuvlet);
      configured.cfgClientType = "custom-build";
      EXPECT_EQ(configured.getSoftwareType(), "custom-build") << row.clientType;
    }
  }
}

TEST(ClientIdentity, ClientClassAndMobileFlagIgnoreProductAndGuestFlags) {
  for (const IdentityRow& row : kRows) {
    for (bool nuvlet : {true, false}) {
      // Four combinations per row share one expected value, which shows that neither flag plays a
      // part in these two getters.
      for (int anonymous : {0, 1}) {
        AuthorizeInfoEnhance record = RecordFor(row.clientType, nuvlet, anonymous);
        EXPECT_EQ(record.getClientType(), row.clientClass) << row.clientType;
        EXPECT_EQ(record.isMobile(), row.mobile) << row.clientType;
      }
    }
  }
}

TEST(ClientIdentity, MiddleGroundPathsNeedTheCollaborationProductAndNoGuest) {
  for (const IdentityRow& row : kRows) {
    // The two answers are never both 1 in the table: types 0, 1 and 7 take the first, phones and
    // pads the second, and the TV, type 8, type 9 and unknown types neither.
    EXPECT_EQ(RecordFor(row.clientType, true).isMiddleGroundAuth(), row.middleGroundAuth) << row.clientType;
    EXPECT_EQ(RecordFor(row.clientType, true).isNuvletPhoneOrPad(), row.nuvletPhoneOrPad) << row.clientType;
    EXPECT_EQ(RecordFor(row.clientType, false).isMiddleGroundAuth(), 0) << row.clientType;
    EXPECT_EQ(RecordFor(row.clientType, false).isNuvletPhoneOrPad(), 0) << row.clientType;
    // Any value other than 0 counts as a guest, not just 1; the -1 and 7 would expose a getter
    // that compares with 1 or tests for a positive number.
    for (int anonymous : {1, -1, 7}) {
      EXPECT_EQ(RecordFor(row.clientType, true, anonymous).isMiddleGroundAuth(), 0) << row.clientType;
      EXPECT_EQ(RecordFor(row.clientType, true, anonymous).isNuvletPhoneOrPad(), 0) << row.clientType;
    }
  }
}

}  // namespace
}  // namespace loginlogic
