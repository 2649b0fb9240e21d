// The host's request to renew the middle-ground token now.
#include <cstdint>

#include "logiclogic_middle_ground.h"
#include "loginlogic.h"
#include "loginlogic_log.h"
#include "loginlogic_message.h"

namespace loginlogic {

int32_t LoginLogicPrivate::handlerMiddleGroundToken() {
  LOGIC_LOG_INFO << "input from ui. handlerMiddleGroundToken. refreshMiddleGroundToken.";
  // The state machine runs on the main worker only; the refresh is one of its
  // events like the timer's, refused there unless logged in.
  return MsgMainThreadMgr::getInst()->PushAsyncCmd([]() {
    return LoginMiddleGround::getInst().runStateMachine(MIDDLEGROUND_EVENT_START_REFRESH_TOKEN, nullptr);
  });
}

}  // namespace loginlogic
