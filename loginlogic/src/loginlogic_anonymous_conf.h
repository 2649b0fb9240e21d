// Anonymous joining of a conference with a temporary account.
//
// Not built yet: only the reader of the join request's nickname exists, for the
// identity that telemetry reports; it answers empty until a guest can join.
#pragma once

#include <string>

namespace loginlogic {

class AnonymousJoinConf {
 public:
  static AnonymousJoinConf& getInst();

  AnonymousJoinConf(const AnonymousJoinConf&) = delete;
  AnonymousJoinConf& operator=(const AnonymousJoinConf&) = delete;

  // The nickname of the join request in progress; empty while there is none.
  std::string getNickName() const;

 private:
  AnonymousJoinConf() = default;
  ~AnonymousJoinConf() = default;
};

}  // namespace loginlogic
