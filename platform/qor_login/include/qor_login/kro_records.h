// Records of the gateway login with the login engine: the authorisation request
// and the other request blocks the gateway login hands over, and the user data the
// engine answers an authorisation (or a service-template switch) with.
//
// The layouts are the engine's: texts are NUL-terminated in fixed arrays, integers
// and flags are 32-bit (a flag is true when not 0), 64-bit values are two 32-bit
// words with the low word first. Where the engine leaves bytes unnamed the record
// names them reserved; where only a text's start is known, its array reaches to the
// next field. The offsets hold for the engine's 32-bit build; records that carry
// pointers are only checked there (the 64-bit build keeps the member order).
#pragma once

#include <cstddef>
#include <cstdint>

// ---- capacities of the fixed areas (implied by the offsets of the user data) --------
#define QOR_LOGIN_MAX_SITE_NUM 10
// Sizes mediaAccessNodes, so a change here moves the later fields of a site and the sites after
// it. The value follows from the checked offsets: the nodes start at 16848 and nearByMediaNodeName
// at 31648, which leaves 14800 bytes, or 10 nodes of 1480.
#define QOR_LOGIN_MAX_MEDIA_NODE_NUM 10
// Ten names of 65 bytes take 650, which leads from 31712 to 32362; two reserved bytes then bring
// relationStrategyNum to 32364.
#define QOR_LOGIN_MAX_RELATION_STRATEGY_NUM 10
// 64 addresses of 164 bytes take 10496, which leads from 4214 to 14710, two reserved bytes ahead
// of privateLineLatency at 14712. With 63 or 65 the check on that field stops the build.
#define QOR_LOGIN_OPT_DETECT_ADDR_NUM 64

// ---- the authorisation request of qor_login_authorize_and_get_userdata ----------------
// Allocated zeroed per attempt; carries the account password in clear, so the caller
// wipes it as soon as the call returns.
typedef struct tagLOGIN_S_AUTHORIZE_PARAM {
  // At offset 0 by position, so it has no check of its own. The byte arrays behind it have an
  // alignment of 1 and follow each other without gaps, even at odd offsets such as 133 for the
  // password.
  uint32_t auth_type;
  // Room for 128 characters and the NUL. The user data holds its username in 256 bytes, so a name
  // taken from there needs a length limit before it goes in here.
  char username[129];
  char password[129];
  char userAgent[256];
  char user_ticket[2048];
  // user_ticket ends at 2566; these two bytes bring the next 32-bit field to 2568, a multiple of
  // 4. Naming the gap keeps it visible instead of leaving it to compiler padding.
  char reserved1[2];
  uint32_t is_large_ticket;
  uint32_t server_port;
  char server_addr[256];
  // Bridges the bytes from 2832, where server_addr ends, to m_signature at 3224. The compiler adds
  // no padding ahead of a char array, so without this field everything behind it would move down
  // by 392 bytes.
  char reserved2[392];
  char m_signature[256];
  char m_appId[128];
  char m_corpId[32];
  char m_userId[128];
  // Offset 3768 is a multiple of 8, so the field lies there whether the ABI aligns 64-bit members
  // to 4 or to 8 bytes. The record size, 20760, is a multiple of 8 too, so no tail padding
  // appears.
  int64_t m_expireTime;
  char m_nonce[128];
  uint32_t m_clienType;
  char m_userName[193];
  // The length is the distance between two checked offsets, 4101 and 4867. Shortening it would
  // pull m_userPhone and the fields behind it out of place.
  char m_userEmail[766];
  char m_userPhone[256];
  char m_deptCode[32];
  // m_deptCode ends at 5155 and software_type has to start at 5160. As software_type is a char
  // array, the compiler would not fill this gap by itself.
  char reserved3[5];
  char software_type[256];
  int32_t sno;
  char auth_code[512];
  char device_id[128];
  char auth_server_type[32];
  char access_auth_type[32];
  char access_token[2048];
  uint32_t client_type;
  char domain[256];
  char nick_name[256];
  char user_id[256];
  char account_type[256];
  char credential_type[256];
  char credential[2048];
  char zamvel_reserved1[256];
  char zamvel_reserved2[256];
  uint32_t zamvel_client_type;
  char zamvel_text7[256];
  char zamvel_text8[256];
  uint32_t zamvel_flag;
  char zamvel_text10[256];
  char bind_token[256];
  char bind_extra[64];
  char zamvel_skip_nonce[256];
  uint32_t zamvel_skip_nonce_client_type;
  char skip_nonce[256];
  uint32_t skip_nonce_client_type;
  char appid_reconnect_token[512];
  char refresh_token[512];
  char appid_auth_header[256];
  char wechat_text1[512];
  char wechat_text2[256];
  char wechat_text3[256];
  char wechat_text4[64];
  char wechat_text5[128];
  char anonymous_text1[512];
  char anonymous_text2[256];
  char anonymous_text3[256];
  // anonymous_text3 ends at 17152; these 64 bytes lead to channel_partner at 17216.
  char reserved4[64];
  char channel_partner[128];
  char corpId[256];
  uint32_t sso_client_type;
  char sso_text1[1024];
  char sso_text2[1024];
  char sso_text3[256];
  uint32_t sso_is_support_sign_privacy;
  uint32_t sso_is_agreed_sign_privacy;
  uint32_t access_type;
  char signal_proxy[256];
  char regionName[256];
  char device_guid[128];
  // Two characters and the NUL. The enterprise configuration has a confMode too, but as a 32-bit
  // integer, so a value going from one to the other has to be converted, not copied as bytes.
  char confMode[3];
  char third_user_info_key[64];
  // The three texts before the last flag have odd or unaligned lengths that add up: 20560 + 3 + 64
  // + 129 = 20756, a multiple of 4. Changing one of them alone makes the check on
  // isRefreshToGlobal fail.
  char refresh_account[129];
  uint32_t isRefreshToGlobal;
} tagLOGIN_S_AUTHORIZE_PARAM;

// ---- the upload-information request of qor_login_get_upload_info -----------------------
typedef struct tagLOGIN_S_REQUEST_UPLOAD_INFO {
  // The array lengths in this record are multiples of 4, so the integers between them stay aligned
  // and no reserved bytes are needed: 128 + 4 + 4 + 256 + 4 + 128 = 524.
  char fileName[128];
  uint32_t isIntranet;  // 1 when the proxy in use counts as an intranet proxy
  int32_t value1;       // first integer of the caller's request
  char text1[256];      // first text of the caller's request
  int32_t value2;
  char text2[128];
} tagLOGIN_S_REQUEST_UPLOAD_INFO;

// ---- the nonce-ticket request of qor_login_query_nonce_ticket ----------------------------
// A logged-in client sends the pair code only (flag 0); after an offline pairing the
// pairing token follows and the flag is 1.
typedef struct tagLOGIN_S_QUERY_NONCE_TICKET {
  char pairCode[32];
  // Starts at 32 and ends at 544, where the flag follows directly. With the 511 characters that
  // fit here, the NUL takes the last byte before the flag.
  char pairToken[512];
  uint32_t isOfflinePair;
} tagLOGIN_S_QUERY_NONCE_TICKET;

// ---- the change-password request of qor_login_change_register_password ------------------
// Holds passwords in clear: wiped by the caller once the call returns.
typedef struct tagLOGIN_S_CHANGE_REGISTER_PASSWORD {
  // One byte longer than the three texts after it, which puts those at 257, 513 and 769 and
  // serverAddr at 1025. Making it 256 to match them would shift each of these by one byte.
  char text1[257];
  char text2[256];
  char text3[256];
  char text4[256];
  char serverAddr[128];
  // Makes up for the odd length of text1: serverAddr ends at 1153, and three bytes bring
  // serverPort to 1156.
  char reserved[3];
  uint32_t serverPort;
} tagLOGIN_S_CHANGE_REGISTER_PASSWORD;

// ---- records inside the user data -------------------------------------------------------

// One address that the optimal-site probe may try.
typedef struct tagLOGIN_S_OPT_DETECT_ADDR {
  char nodeName[65];
  char ipv4Addr[32];
  char ipv6Addr[65];
  // This 16-bit field gives the record an alignment of 2, which lets the address array of a site
  // start at 4214. A 32-bit field here would raise the alignment to 4 and push that array to 4216.
  // The port itself lies at 65 + 32 + 65 = 162.
  uint16_t port;
} tagLOGIN_S_OPT_DETECT_ADDR;

// One media access node (SBC) of a site.
typedef struct tagLOGIN_S_MEDIA_ACCESS_NODE {
  char sbcName[256];
  char sbcId[128];
  char sipUri[256];     // the SIP address used when the node does not run TLS
  char pvxUri[256];
  // Chooses between the two SIP addresses: not 0 means sipTlsUri, 0 means sipUri. isSrtp is a
  // separate word, so neither flag can be derived from the other.
  int32_t isSipTls;
  char sipTlsUri[256];  // the SIP address used over TLS
  int32_t isSrtp;
  char msUri[256];
  // Ends the record at 1480, a multiple of 4, so nodes follow each other in the array without
  // padding. Node 2 of a site thus starts at 16848 + 2 * 1480 = 19808.
  char sbcType[64];
} tagLOGIN_S_MEDIA_ACCESS_NODE;

// One site of the service.
typedef struct tagLOGIN_S_SITE_INFO {
  char siteId[65];
  // siteId and siteName together fill 65 + 35 = 100 bytes, which puts priority on a multiple of 4.
  // If one of them grows, the other has to shrink by as much.
  char siteName[35];
  int32_t priority;
  char accessStrategyName[68];
  char confUri[256];
  char confType[256];
  char maaUri[256];
  char maaProxyUri[256];
  char druvelAddressUri[256];
  char pushGwUri[256];
  char httpProxyUri[256];
  char httpProxyUriIPv6[256];
  char backupHttpProxyUri[256];
  char backupHttpProxyUriIPv6[256];
  char guaranteeHttpProxyIpv4[256];
  char guaranteeHttpProxyIpv6[256];
  char httpProxyDomain[256];
  char siteExtUri[256];
  char detectionUri[256];
  char detectionToken[68];
  int32_t tokenValidPeriod;
  // The length, 130, is what makes the address array start at 4214, an offset that is even but not
  // a multiple of 4.
  char detectionAuthPara[130];
  tagLOGIN_S_OPT_DETECT_ADDR optDetectAddrs[QOR_LOGIN_OPT_DETECT_ADDR_NUM];
  // Fills 14710 to 14712, because the address array ends two bytes short of the alignment that the
  // next 32-bit field needs.
  char reserved1[2];
  int32_t privateLineLatency;
  char globalSignalProxyUri[256];
  char regionSignalProxyUri[256];
  char imSignalProxyUri[256];
  char httpSignalProxyUri[256];
  char vekSignalProxyUri[256];
  char regionName[68];
  // These proxy switches belong to one site. The user data has useRegionProxy, useGlobalProxy and
  // useWebsocketProxy of its own, so code has to keep the two levels apart.
  uint32_t siteUseRegionProxy;
  uint32_t siteUseGlobalProxy;
  char confMangDomainUri[256];
  char websocketUri[256];
  char websocketProxyUri[256];
  uint32_t siteUseWebsocketProxy;
  // Test the sign before converting to an unsigned type: -1 as uint32_t is 4294967295 and would
  // pass as a huge count. The array has room for indexes 0 to 9, so a loop also has to stop at
  // QOR_LOGIN_MAX_MEDIA_NODE_NUM.
  int32_t mediaAccessNodeNum;  // read as signed: a negative count means none
  tagLOGIN_S_MEDIA_ACCESS_NODE mediaAccessNodes[QOR_LOGIN_MAX_MEDIA_NODE_NUM];
  char nearByMediaNodeName[64];
  // Rows of 65 bytes, 64 characters and the NUL, stored back to back; row 3 starts 195 bytes into
  // the array.
  char relationStrategyNames[QOR_LOGIN_MAX_RELATION_STRATEGY_NUM][65];
  char reserved2[2];
  // Stands behind its array, unlike mediaAccessNodeNum, which stands ahead of its own. As the last
  // word it ends the site at 32368, the step from one site to the next.
  int32_t relationStrategyNum;
} tagLOGIN_S_SITE_INFO;

// One named configuration item of the enterprise.
typedef struct tagLOGIN_S_CORP_CONFIG_ITEM {
  char name[128];
  // Name and value are both text, so a numeric or boolean setting has to be parsed by its reader.
  // In the list the entries lie 384 bytes apart: the value of entry 2 starts at 2 * 384 + 128 =
  // 896.
  char value[256];
} tagLOGIN_S_CORP_CONFIG_ITEM;

// One band width of the enterprise's video-quality list.
typedef struct tagLOGIN_S_VIDEO_QUALITY_BANDWIDTH {
  char name[128];
  // Follows the 128-byte name directly, so an entry takes 132 bytes without padding. Memory for n
  // entries is n * 132 bytes.
  int32_t value;
} tagLOGIN_S_VIDEO_QUALITY_BANDWIDTH;

// The enterprise's configuration. A few words inside it carry values of the user
// data at large (network mode, some carried values); they are named here where
// they lie.
typedef struct tagLOGIN_S_CORP_CONFIG {
  uint32_t reserved1;
  int32_t hasRecordPerm;
  int32_t isSMSEnable;
  uint32_t reserved2;
  int32_t enablePstn;
  // Covers offsets 20 and 24 of the 32-bit layout. The array counts in words, not bytes, so it
  // stands for eight bytes.
  uint32_t reserved3[2];
  int32_t enableAiMinutes;
  // Count for the pointer array that follows. In the 32-bit build the pointer lies right behind it
  // at 36; with 8-byte pointers it moves to 40, and from there on the offsets of the two builds
  // differ.
  int32_t sensitiveWordNum;
  char** sensitiveWords;  // sensitiveWordNum word pointers, each may be null
  int32_t networkMode;
  int32_t videoType;
  int32_t confMode;
  char appId[128];
  int32_t firstPriorityPort;
  int32_t secondPriorityPort;
  char pstnNumber[256];
  int32_t supportWaitingRoom;
  int32_t supportVad;
  // Goes with configItems. The entries lie outside this record, so copying the record copies the
  // pointer alone and both copies then refer to the same entries.
  int32_t configItemNum;
  tagLOGIN_S_CORP_CONFIG_ITEM* configItems;
  char corpName[256];
  int32_t shareProgrameType;
  uint32_t enableDetectMaxBWE;
  int32_t pncTypeDataConf;
  int32_t maxBitrateValue;
  int32_t barrageSwitch;
  int32_t videoQuality;
  // Counts the entries behind videoQualityBandWidths. Nulling that pointer leaves this number as
  // it was, so code that runs after the free has to look at the pointer and not rely on the count.
  int32_t videoQualityBandWidthNum;
  // Allocated by the engine with MIRT_MemMallocS; the module owns it once it has
  // read it and frees it with MIRT_MemFreeSetNullD, which nulls this pointer.
  tagLOGIN_S_VIDEO_QUALITY_BANDWIDTH* videoQualityBandWidths;
  // These seven words have neutral names; their order is the only thing that ties a value to its
  // place, so they must not be sorted or regrouped.
  int32_t corpValue1;
  int32_t corpValue2;
  int32_t corpValue3;
  int32_t corpValue4;
  int32_t corpValue5;
  int32_t corpValue6;
  int32_t corpValue7;
  uint32_t allowGuestStartConf;
  int32_t joinBeforeHostTime;
  uint32_t corpEnableGuide;
  // Here and at userDataInt4 and userDataFlag1 to userDataFlag3, the words count as values of the
  // user data although they lie inside the enterprise's record. Their reader has to go through
  // corpConfig to reach them.
  int32_t userDataInt2;
  int32_t userDataInt3;
  uint32_t enableShiMoDocsApplication;
  uint32_t isDisplayShiMoDocument;
  uint32_t corpFlag1;
  int32_t userDataInt4;
  uint32_t reserved4;
  uint32_t enableRequestAnnotation;
  uint32_t userDataFlag1;
  uint32_t userDataFlag2;
  uint32_t userDataFlag3;
  uint32_t enableShowAddressBookStructure;
  int32_t enableArAssist;
  int32_t messageDisplayTime;
  int32_t rendermode;
  uint32_t enableServerCodecInApp;
  uint32_t enableServerCodecInSmartRoom;
  // Seven words, 28 bytes, from 856 up to pstnMissedCallReminder at 884. A newly identified word
  // in this range has to take its place from the array, splitting it if needed, so that the total
  // stays 28.
  uint32_t reserved5[7];
  uint32_t pstnMissedCallReminder;
  uint32_t corpEnableDataconfRTN;
  uint32_t corpEnableForbidScreenShots;
  uint32_t enableNewP2P;
  uint32_t supportMultiShare;
  uint32_t enableConfNss;
  uint32_t enableClientRecordInLumvest;
  uint32_t supportController;
  uint32_t enableSignalProxy;
  uint32_t enableProjection;
  uint32_t corpEnableSummary;
  uint32_t corpDisableConfSchedule;
  uint32_t corpDisableAddressBook;
  uint32_t supportCollaborateCapability;
  uint32_t corpEnableWatermark;
  uint32_t forceWatermark;
  uint32_t corpEnableDataGuardAudio;
  uint32_t corpEnableDataGuardVideo;
  char managePortalAddr[256];
  char customDomainList[256];
  uint32_t allDotSwitch;
  uint32_t qosDotCap;
  uint32_t qosDotFeq;
  uint32_t mediaDotFeq;
  uint32_t meetingSDKDotSwitch;
  uint32_t dataDotFeq;
  uint32_t enableSuperResolution;
  uint32_t corpEnableIntelligentAssistant;
  uint32_t enableKelvMeetingSpecial;
  uint32_t corpDisableRoomsRecord;
} tagLOGIN_S_CORP_CONFIG;

// One meeting-room configuration of the user; the fourth and sixth texts are secrets.
typedef struct tagLOGIN_S_VMR_INFO {
  char text1[128];
  char text2[32];
  char text3[512];
  // The longest text of the record, from 160 to 672. secret1 starts directly behind it, so text
  // written past its 512 bytes would land in that secret.
  char secret1[256];
  char text4[256];
  char secret2[256];
  char text5[256];
  uint32_t flag1;
  uint32_t flag2;
  int32_t value1;
  // Ends the record at 1712, which is the step between entries of vmrList. The second secret of
  // entry 1 is thus at 1712 + 1184 = 2896 from the start of the list.
  int32_t value2;
} tagLOGIN_S_VMR_INFO;

// Site-detection thresholds.
typedef struct tagLOGIN_S_DETECT_CONFIG {
  // The record holds five 32-bit words and no pointer, so its 20 bytes are the same in both
  // builds, and its size is checked outside the 32-bit block.
  uint32_t needDetect;
  int32_t delay;
  int32_t jitter;
  int32_t lossRatio;
  uint32_t mmrProbeLinkage;
} tagLOGIN_S_DETECT_CONFIG;

// ---- the user data of the authorisation and service-template results -------------------
// Far over 300 KB: built on the heap, never on a stack. The text pointers belong to
// the engine; only the corporate band-width array passes to the module.
typedef struct tagLOGIN_S_KRO_USER_DATA {
  char kroToken[512];
  char username[256];
  char redirectUrl[256];
  int32_t kroServerPortFromQor;
  char kroServerUriFromQor[256];
  char uuid[128];
  int32_t expires;
  int32_t isBindPhone;
  int32_t isFreeUser;
  int32_t isFirstLogin;
  // 68 bytes, while the request has room for 32 in m_corpId and for 256 in corpId. Lengths differ
  // between fields of similar name, so a copy has to use the size of its own target.
  char corpId[68];
  char localIp[64];
  char sipAccount[128];
  char sipImpi[128];
  int32_t sipPasswordType;
  char sipPassword[128];
  char sipDomain[256];
  // Test with a mask, not by comparing the whole word: 6 & 2 gives 2, so IM is present, while 5 &
  // 2 gives 0. The 2 is the value of the bit, not its position.
  uint32_t capabilityBits;  // bit value 2: the account has IM
  char accountType[16];     // "room" for a meeting-room account
  int32_t siteNum;          // read as signed: a negative count means none
  // Ten full site records lie inside the user data, whatever siteNum says; at 32368 bytes each
  // they take 323680 bytes and make up nearly the whole size. Indexes from 0 to 9 exist, so a loop
  // over siteNum has to be capped at QOR_LOGIN_MAX_SITE_NUM.
  tagLOGIN_S_SITE_INFO sites[QOR_LOGIN_MAX_SITE_NUM];
  // Embedded by value, but with pointers in it. Those give the record an alignment of 8 in a
  // 64-bit build, so it starts at 325912 there instead of 325908.
  tagLOGIN_S_CORP_CONFIG corpConfig;
  int32_t vmrNum;
  // Points to vmrNum records outside this block. The list belongs to the engine, so the module
  // must not free it, and what it needs for longer it has to copy out, the texts included.
  tagLOGIN_S_VMR_INFO* vmrList;
  uint32_t onlineLinkageNotification;
  uint32_t enableServerCodec;
  uint32_t reserved1[2];
  int32_t sno;
  char ucLoginAccount[128];
  char ucLoginExtra[128];
  char ucLoginSecret[256];
  int32_t ucStatus;
  char paidAccount[128];
  char paidAccountSecret[256];
  char extSecret[512];
  char privacyVersion[128];
  int32_t grayUser;
  // The four bytes beyond 512 bring the next field to 329504, a multiple of 8. The request's
  // refresh_token has 512 bytes, so a text of 512 to 515 characters fits here but not there.
  char refreshToken[516];
  uint64_t refreshValidPeriod;
  char appSignature[256];
  char bindToken[512];
  char userDataText2[512];
  char userDataText3[512];
  uint64_t userDataValue;
  char userDataText4[256];
  int32_t userDataInt1;
  uint32_t reserved2;
  int32_t corpType;
  uint32_t isCanCreateWebinar;
  char thirdAccount[128];
  char appId[128];
  // Holds up to 35 characters and the NUL. Its 36 bytes lead from 331840 to the detection block at
  // 331876.
  char kroRequestId[36];
  tagLOGIN_S_DETECT_CONFIG detectConfig;
  char opsUri[256];
  char userDataText5[128];
  int32_t adminType;
  int32_t userType;
  // Lies at 332288 in the 32-bit layout, a multiple of 8 like the offsets of the other two 64-bit
  // fields, so a 4-byte and an 8-byte alignment rule give the same place.
  uint64_t utcTime;
  char newSiteDomain[256];
  char* qpaVqeParam;  // may be null
  uint32_t firstSuccessLogin;
  int32_t resultType;
  int32_t retryTime;
  char regionName[64];
  char serverDomainSuffix[12];  // "cn" or "com"
  uint32_t basicCallAbility;
  // Separate from the IM bit in capabilityBits and opposite in sense: here a value other than 0
  // stands for disabled.
  uint32_t isImDisable;
  char* jwtToken;   // may be null
  char* appConfig;  // JSON text; may be null
  uint32_t shouldSwitchRegion;
  char userDataText7[256];
  int32_t userDataInt5;
  // 72 bytes, against 64 for third_user_info_key in the request, so a key passed from here to a
  // new request has to be checked for length.
  char thirdUserInfoKey[72];
  uint32_t useGlobalProxy;
  uint32_t useRegionProxy;
  uint32_t useWebsocketProxy;
  uint32_t reserved3;
  int32_t responseCode;
  uint32_t checkingGlobalFault;
  char userDataText8[256];
} tagLOGIN_S_KRO_USER_DATA;

// ---- layout checks -----------------------------------------------------------------------
#define QOR_LOGIN_AT(record, field, offset) \
  static_assert(offsetof(record, field) == (offset), #record "." #field)

// These checks run at compile time and cost nothing in the program. QOR_LOGIN_AT builds its
// message from its arguments, so a mismatch names the place, for example
// tagLOGIN_S_AUTHORIZE_PARAM.username. When one length is wrong, the checks behind it tend to fail
// as well; the first failure in offset order shows where to look.
static_assert(sizeof(tagLOGIN_S_AUTHORIZE_PARAM) == 20760, "authorisation request");
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, username, 4);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, password, 133);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, userAgent, 262);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, user_ticket, 518);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, is_large_ticket, 2568);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, server_port, 2572);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, server_addr, 2576);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, m_signature, 3224);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, m_appId, 3480);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, m_corpId, 3608);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, m_userId, 3640);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, m_expireTime, 3768);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, m_nonce, 3776);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, m_clienType, 3904);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, m_userName, 3908);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, m_userEmail, 4101);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, m_userPhone, 4867);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, m_deptCode, 5123);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, software_type, 5160);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, sno, 5416);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, auth_code, 5420);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, device_id, 5932);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, auth_server_type, 6060);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, access_auth_type, 6092);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, access_token, 6124);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, client_type, 8172);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, domain, 8176);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, nick_name, 8432);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, user_id, 8688);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, account_type, 8944);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, credential_type, 9200);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, credential, 9456);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, zamvel_reserved1, 11504);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, zamvel_reserved2, 11760);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, zamvel_client_type, 12016);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, zamvel_text7, 12020);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, zamvel_text8, 12276);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, zamvel_flag, 12532);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, zamvel_text10, 12536);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, bind_token, 12792);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, bind_extra, 13048);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, zamvel_skip_nonce, 13112);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, zamvel_skip_nonce_client_type, 13368);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, skip_nonce, 13372);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, skip_nonce_client_type, 13628);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, appid_reconnect_token, 13632);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, refresh_token, 14144);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, appid_auth_header, 14656);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, wechat_text1, 14912);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, wechat_text2, 15424);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, wechat_text3, 15680);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, wechat_text4, 15936);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, wechat_text5, 16000);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, anonymous_text1, 16128);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, anonymous_text2, 16640);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, anonymous_text3, 16896);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, channel_partner, 17216);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, corpId, 17344);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, sso_client_type, 17600);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, sso_text1, 17604);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, sso_text2, 18628);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, sso_text3, 19652);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, sso_is_support_sign_privacy, 19908);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, sso_is_agreed_sign_privacy, 19912);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, access_type, 19916);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, signal_proxy, 19920);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, regionName, 20176);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, device_guid, 20432);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, confMode, 20560);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, third_user_info_key, 20563);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, refresh_account, 20627);
QOR_LOGIN_AT(tagLOGIN_S_AUTHORIZE_PARAM, isRefreshToGlobal, 20756);

// Size and offsets are checked together: the offsets pin the starts of the fields, and the size
// pins the end of the last one, here 396 + 128 = 524.
static_assert(sizeof(tagLOGIN_S_REQUEST_UPLOAD_INFO) == 524, "upload-information request");
QOR_LOGIN_AT(tagLOGIN_S_REQUEST_UPLOAD_INFO, isIntranet, 128);
QOR_LOGIN_AT(tagLOGIN_S_REQUEST_UPLOAD_INFO, value1, 132);
QOR_LOGIN_AT(tagLOGIN_S_REQUEST_UPLOAD_INFO, text1, 136);
QOR_LOGIN_AT(tagLOGIN_S_REQUEST_UPLOAD_INFO, value2, 392);
QOR_LOGIN_AT(tagLOGIN_S_REQUEST_UPLOAD_INFO, text2, 396);

static_assert(sizeof(tagLOGIN_S_QUERY_NONCE_TICKET) == 548, "nonce-ticket request");
QOR_LOGIN_AT(tagLOGIN_S_QUERY_NONCE_TICKET, pairToken, 32);
QOR_LOGIN_AT(tagLOGIN_S_QUERY_NONCE_TICKET, isOfflinePair, 544);

static_assert(sizeof(tagLOGIN_S_CHANGE_REGISTER_PASSWORD) == 1160, "change-password request");
QOR_LOGIN_AT(tagLOGIN_S_CHANGE_REGISTER_PASSWORD, text2, 257);
QOR_LOGIN_AT(tagLOGIN_S_CHANGE_REGISTER_PASSWORD, text3, 513);
QOR_LOGIN_AT(tagLOGIN_S_CHANGE_REGISTER_PASSWORD, text4, 769);
QOR_LOGIN_AT(tagLOGIN_S_CHANGE_REGISTER_PASSWORD, serverAddr, 1025);
QOR_LOGIN_AT(tagLOGIN_S_CHANGE_REGISTER_PASSWORD, serverPort, 1156);

// The size matters beyond this record because it is the step of the address array in a site: an
// error of 2 bytes here would add up to 128 bytes over 64 entries.
static_assert(sizeof(tagLOGIN_S_OPT_DETECT_ADDR) == 164, "probe address");
QOR_LOGIN_AT(tagLOGIN_S_OPT_DETECT_ADDR, ipv4Addr, 65);
QOR_LOGIN_AT(tagLOGIN_S_OPT_DETECT_ADDR, ipv6Addr, 97);
QOR_LOGIN_AT(tagLOGIN_S_OPT_DETECT_ADDR, port, 162);

static_assert(sizeof(tagLOGIN_S_MEDIA_ACCESS_NODE) == 1480, "media access node");
QOR_LOGIN_AT(tagLOGIN_S_MEDIA_ACCESS_NODE, sbcId, 256);
QOR_LOGIN_AT(tagLOGIN_S_MEDIA_ACCESS_NODE, sipUri, 384);
QOR_LOGIN_AT(tagLOGIN_S_MEDIA_ACCESS_NODE, pvxUri, 640);
QOR_LOGIN_AT(tagLOGIN_S_MEDIA_ACCESS_NODE, isSipTls, 896);
QOR_LOGIN_AT(tagLOGIN_S_MEDIA_ACCESS_NODE, sipTlsUri, 900);
QOR_LOGIN_AT(tagLOGIN_S_MEDIA_ACCESS_NODE, isSrtp, 1156);
QOR_LOGIN_AT(tagLOGIN_S_MEDIA_ACCESS_NODE, msUri, 1160);
QOR_LOGIN_AT(tagLOGIN_S_MEDIA_ACCESS_NODE, sbcType, 1416);

static_assert(sizeof(tagLOGIN_S_SITE_INFO) == 32368, "site");
QOR_LOGIN_AT(tagLOGIN_S_SITE_INFO, siteName, 65);
QOR_LOGIN_AT(tagLOGIN_S_SITE_INFO, priority, 100);
QOR_LOGIN_AT(tagLOGIN_S_SITE_INFO, accessStrategyName, 104);
QOR_LOGIN_AT(tagLOGIN_S_SITE_INFO, confUri, 172);
QOR_LOGIN_AT(tagLOGIN_S_SITE_INFO, confType, 428);
QOR_LOGIN_AT(tagLOGIN_S_SITE_INFO, maaUri, 684);
QOR_LOGIN_AT(tagLOGIN_S_SITE_INFO, maaProxyUri, 940);
QOR_LOGIN_AT(tagLOGIN_S_SITE_INFO, druvelAddressUri, 1196);
QOR_LOGIN_AT(tagLOGIN_S_SITE_INFO, pushGwUri, 1452);
QOR_LOGIN_AT(tagLOGIN_S_SITE_INFO, httpProxyUri, 1708);
QOR_LOGIN_AT(tagLOGIN_S_SITE_INFO, httpProxyUriIPv6, 1964);
QOR_LOGIN_AT(tagLOGIN_S_SITE_INFO, backupHttpProxyUri, 2220);
QOR_LOGIN_AT(tagLOGIN_S_SITE_INFO, backupHttpProxyUriIPv6, 2476);
QOR_LOGIN_AT(tagLOGIN_S_SITE_INFO, guaranteeHttpProxyIpv4, 2732);
QOR_LOGIN_AT(tagLOGIN_S_SITE_INFO, guaranteeHttpProxyIpv6, 2988);
QOR_LOGIN_AT(tagLOGIN_S_SITE_INFO, httpProxyDomain, 3244);
QOR_LOGIN_AT(tagLOGIN_S_SITE_INFO, siteExtUri, 3500);
QOR_LOGIN_AT(tagLOGIN_S_SITE_INFO, detectionUri, 3756);
QOR_LOGIN_AT(tagLOGIN_S_SITE_INFO, detectionToken, 4012);
QOR_LOGIN_AT(tagLOGIN_S_SITE_INFO, tokenValidPeriod, 4080);
QOR_LOGIN_AT(tagLOGIN_S_SITE_INFO, detectionAuthPara, 4084);
// The array itself is pinned at both ends: it starts at 4214, and privateLineLatency at 14712
// fixes its length together with the two reserved bytes.
QOR_LOGIN_AT(tagLOGIN_S_SITE_INFO, optDetectAddrs, 4214);
QOR_LOGIN_AT(tagLOGIN_S_SITE_INFO, privateLineLatency, 14712);
QOR_LOGIN_AT(tagLOGIN_S_SITE_INFO, globalSignalProxyUri, 14716);
QOR_LOGIN_AT(tagLOGIN_S_SITE_INFO, regionSignalProxyUri, 14972);
QOR_LOGIN_AT(tagLOGIN_S_SITE_INFO, imSignalProxyUri, 15228);
QOR_LOGIN_AT(tagLOGIN_S_SITE_INFO, httpSignalProxyUri, 15484);
QOR_LOGIN_AT(tagLOGIN_S_SITE_INFO, vekSignalProxyUri, 15740);
QOR_LOGIN_AT(tagLOGIN_S_SITE_INFO, regionName, 15996);
QOR_LOGIN_AT(tagLOGIN_S_SITE_INFO, siteUseRegionProxy, 16064);
QOR_LOGIN_AT(tagLOGIN_S_SITE_INFO, siteUseGlobalProxy, 16068);
QOR_LOGIN_AT(tagLOGIN_S_SITE_INFO, confMangDomainUri, 16072);
QOR_LOGIN_AT(tagLOGIN_S_SITE_INFO, websocketUri, 16328);
QOR_LOGIN_AT(tagLOGIN_S_SITE_INFO, websocketProxyUri, 16584);
QOR_LOGIN_AT(tagLOGIN_S_SITE_INFO, siteUseWebsocketProxy, 16840);
QOR_LOGIN_AT(tagLOGIN_S_SITE_INFO, mediaAccessNodeNum, 16844);
QOR_LOGIN_AT(tagLOGIN_S_SITE_INFO, mediaAccessNodes, 16848);
QOR_LOGIN_AT(tagLOGIN_S_SITE_INFO, nearByMediaNodeName, 31648);
QOR_LOGIN_AT(tagLOGIN_S_SITE_INFO, relationStrategyNames, 31712);
QOR_LOGIN_AT(tagLOGIN_S_SITE_INFO, relationStrategyNum, 32364);

static_assert(sizeof(tagLOGIN_S_CORP_CONFIG_ITEM) == 384, "corporate configuration item");
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG_ITEM, value, 128);
static_assert(sizeof(tagLOGIN_S_VIDEO_QUALITY_BANDWIDTH) == 132, "band width");
QOR_LOGIN_AT(tagLOGIN_S_VIDEO_QUALITY_BANDWIDTH, value, 128);

static_assert(sizeof(tagLOGIN_S_VMR_INFO) == 1712, "meeting-room record");
QOR_LOGIN_AT(tagLOGIN_S_VMR_INFO, text2, 128);
QOR_LOGIN_AT(tagLOGIN_S_VMR_INFO, text3, 160);
QOR_LOGIN_AT(tagLOGIN_S_VMR_INFO, secret1, 672);
QOR_LOGIN_AT(tagLOGIN_S_VMR_INFO, text4, 928);
QOR_LOGIN_AT(tagLOGIN_S_VMR_INFO, secret2, 1184);
QOR_LOGIN_AT(tagLOGIN_S_VMR_INFO, text5, 1440);
QOR_LOGIN_AT(tagLOGIN_S_VMR_INFO, flag1, 1696);
QOR_LOGIN_AT(tagLOGIN_S_VMR_INFO, flag2, 1700);
QOR_LOGIN_AT(tagLOGIN_S_VMR_INFO, value1, 1704);
QOR_LOGIN_AT(tagLOGIN_S_VMR_INFO, value2, 1708);

static_assert(sizeof(tagLOGIN_S_DETECT_CONFIG) == 20, "detection block");

// The user data ahead of its first pointer is the same in every build.
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, username, 512);
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, redirectUrl, 768);
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, kroServerPortFromQor, 1024);
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, kroServerUriFromQor, 1028);
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, uuid, 1284);
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, expires, 1412);
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, isBindPhone, 1416);
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, isFreeUser, 1420);
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, isFirstLogin, 1424);
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, corpId, 1428);
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, localIp, 1496);
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, sipAccount, 1560);
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, sipImpi, 1688);
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, sipPasswordType, 1816);
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, sipPassword, 1820);
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, sipDomain, 1948);
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, capabilityBits, 2204);
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, accountType, 2208);
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, siteNum, 2224);
// The last field that can be checked for both builds. Site i starts at 2228 + i * 32368, so site 9
// starts at 293540 and ends at 325908.
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, sites, 2228);

#if UINTPTR_MAX == 0xFFFFFFFFu
// The condition around this block uses UINTPTR_MAX because the preprocessor cannot evaluate
// sizeof. With 64-bit pointers the block drops out, as the widths of the pointers and the padding
// before them would make these numbers wrong.
static_assert(sizeof(tagLOGIN_S_CORP_CONFIG) == 1508, "corporate record");
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, hasRecordPerm, 4);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, isSMSEnable, 8);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, enablePstn, 16);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, enableAiMinutes, 28);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, sensitiveWordNum, 32);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, sensitiveWords, 36);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, networkMode, 40);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, videoType, 44);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, confMode, 48);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, appId, 52);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, firstPriorityPort, 180);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, secondPriorityPort, 184);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, pstnNumber, 188);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, supportWaitingRoom, 444);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, supportVad, 448);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, configItemNum, 452);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, configItems, 456);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, corpName, 460);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, shareProgrameType, 716);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, enableDetectMaxBWE, 720);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, pncTypeDataConf, 724);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, maxBitrateValue, 728);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, barrageSwitch, 732);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, videoQuality, 736);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, videoQualityBandWidthNum, 740);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, videoQualityBandWidths, 744);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, corpValue1, 748);
// Checking the first and the seventh value is enough to pin the span: 748 + 6 * 4 = 772. A swap
// among the five between them would not be noticed here.
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, corpValue7, 772);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, allowGuestStartConf, 776);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, joinBeforeHostTime, 780);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, corpEnableGuide, 784);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, userDataInt2, 788);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, userDataInt3, 792);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, enableShiMoDocsApplication, 796);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, isDisplayShiMoDocument, 800);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, corpFlag1, 804);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, userDataInt4, 808);
// 816 and not 812, because reserved4 takes the word behind userDataInt4.
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, enableRequestAnnotation, 816);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, userDataFlag1, 820);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, userDataFlag2, 824);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, userDataFlag3, 828);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, enableShowAddressBookStructure, 832);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, enableArAssist, 836);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, messageDisplayTime, 840);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, rendermode, 844);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, enableServerCodecInApp, 848);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, enableServerCodecInSmartRoom, 852);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, pstnMissedCallReminder, 884);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, corpEnableDataconfRTN, 888);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, corpEnableForbidScreenShots, 892);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, enableNewP2P, 896);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, supportMultiShare, 900);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, enableConfNss, 904);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, enableClientRecordInLumvest, 908);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, supportController, 912);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, enableSignalProxy, 916);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, enableProjection, 920);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, corpEnableSummary, 924);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, corpDisableConfSchedule, 928);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, corpDisableAddressBook, 932);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, supportCollaborateCapability, 936);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, corpEnableWatermark, 940);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, forceWatermark, 944);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, corpEnableDataGuardAudio, 948);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, corpEnableDataGuardVideo, 952);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, managePortalAddr, 956);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, customDomainList, 1212);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, allDotSwitch, 1468);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, qosDotCap, 1472);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, qosDotFeq, 1476);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, mediaDotFeq, 1480);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, meetingSDKDotSwitch, 1484);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, dataDotFeq, 1488);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, enableSuperResolution, 1492);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, corpEnableIntelligentAssistant, 1496);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, enableKelvMeetingSpecial, 1500);
QOR_LOGIN_AT(tagLOGIN_S_CORP_CONFIG, corpDisableRoomsRecord, 1504);

// 2228 + 10 * 32368 = 325908, so this also confirms the number of sites. The offset is the base
// for the sums that follow.
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, corpConfig, 325908);
// Adds two offsets because the field lies in a record within the user data: 325908 + 40 = 325948.
// The sum is the field's position counted from the start of the user data.
static_assert(offsetof(tagLOGIN_S_KRO_USER_DATA, corpConfig) + offsetof(tagLOGIN_S_CORP_CONFIG, networkMode) ==
                  325948,
              "network mode of the user data");
// 325908 + 788 = 326696. userDataInt3 is the next word, at 326700.
static_assert(offsetof(tagLOGIN_S_KRO_USER_DATA, corpConfig) + offsetof(tagLOGIN_S_CORP_CONFIG, userDataInt2) ==
                  326696,
              "carried values of the user data");
static_assert(offsetof(tagLOGIN_S_KRO_USER_DATA, corpConfig) + offsetof(tagLOGIN_S_CORP_CONFIG, userDataInt4) ==
                  326716,
              "carried value of the user data");
// 325908 + 820 = 326728; the second and third flag follow at 326732 and 326736.
static_assert(offsetof(tagLOGIN_S_KRO_USER_DATA, corpConfig) + offsetof(tagLOGIN_S_CORP_CONFIG, userDataFlag1) ==
                  326728,
              "carried flags of the user data");
static_assert(offsetof(tagLOGIN_S_KRO_USER_DATA, corpConfig) +
                      offsetof(tagLOGIN_S_CORP_CONFIG, pstnMissedCallReminder) ==
                  326792,
              "missed-call reminder flag of the user data");
// 325908 + 1508 = 327416, so the enterprise's record and the count behind it touch without
// padding.
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, vmrNum, 327416);
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, vmrList, 327420);
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, onlineLinkageNotification, 327424);
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, enableServerCodec, 327428);
// Two reserved words lie between enableServerCodec at 327428 and this field, which is why the step
// is 12 bytes instead of 4.
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, sno, 327440);
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, ucLoginAccount, 327444);
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, ucLoginExtra, 327572);
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, ucLoginSecret, 327700);
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, ucStatus, 327956);
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, paidAccount, 327960);
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, paidAccountSecret, 328088);
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, extSecret, 328344);
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, privacyVersion, 328856);
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, grayUser, 328984);
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, refreshToken, 328988);
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, refreshValidPeriod, 329504);
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, appSignature, 329512);
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, bindToken, 329768);
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, userDataText2, 330280);
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, userDataText3, 330792);
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, userDataValue, 331304);
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, userDataText4, 331312);
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, userDataInt1, 331568);
// userDataInt1 at 331568 is followed by reserved2 at 331572, which puts corpType at 331576.
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, corpType, 331576);
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, isCanCreateWebinar, 331580);
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, thirdAccount, 331584);
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, appId, 331712);
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, kroRequestId, 331840);
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, detectConfig, 331876);
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, opsUri, 331896);
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, userDataText5, 332152);
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, adminType, 332280);
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, userType, 332284);
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, utcTime, 332288);
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, newSiteDomain, 332296);
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, qpaVqeParam, 332552);
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, firstSuccessLogin, 332556);
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, resultType, 332560);
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, retryTime, 332564);
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, regionName, 332568);
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, serverDomainSuffix, 332632);
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, basicCallAbility, 332644);
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, isImDisable, 332648);
// jwtToken and appConfig take 4 bytes each here, which leads to shouldSwitchRegion at 332660. In a
// 64-bit build they would take 8 each.
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, jwtToken, 332652);
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, appConfig, 332656);
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, shouldSwitchRegion, 332660);
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, userDataText7, 332664);
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, userDataInt5, 332920);
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, thirdUserInfoKey, 332924);
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, useGlobalProxy, 332996);
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, useRegionProxy, 333000);
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, useWebsocketProxy, 333004);
// The word at 333008 is reserved3; without it responseCode would be read four bytes too early.
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, responseCode, 333012);
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, checkingGlobalFault, 333016);
QOR_LOGIN_AT(tagLOGIN_S_KRO_USER_DATA, userDataText8, 333020);
#endif

#undef QOR_LOGIN_AT
