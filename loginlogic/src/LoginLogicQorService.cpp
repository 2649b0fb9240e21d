#include "LoginLogicQorService.h"

#include <memory>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "zel_utils/secure_string.h"

namespace {

// A stream buffer that appends to a secure string.
class SecureStringSink : public std::streambuf {
 public:
  explicit SecureStringSink(SecureString& target) : target_(target) {}

 protected:
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      target_.push_back(traits_type::to_char_type(c));
    }
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    target_.append(text, static_cast<size_t>(count));
    return count;
  }

 private:
  SecureString& target_;
};

// Writers kept for reuse; a writer keeps state while it writes, so each text
// leases one of its own. Never destroyed: replies are written during the exit too.
class WriterPool {
 public:
  static WriterPool& instance() {
    static WriterPool* pool = new WriterPool;
    return *pool;
  }
  std::unique_ptr<Json::StreamWriter> take() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!spare_.empty()) {
        std::unique_ptr<Json::StreamWriter> writer = std::move(spare_.back());
        spare_.pop_back();
        return writer;
      }
    }
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "\t";
    return std::unique_ptr<Json::StreamWriter>(builder.newStreamWriter());
  }
  void giveBack(std::unique_ptr<Json::StreamWriter> writer) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (spare_.size() < kMaxSpare) {
      spare_.push_back(std::move(writer));
    }
  }

 private:
  static constexpr size_t kMaxSpare = 16;
  std::mutex mutex_;
  std::vector<std::unique_ptr<Json::StreamWriter>> spare_;
};

class WriterLease {
 public:
  WriterLease() : writer_(WriterPool::instance().take()) {}
  ~WriterLease() { WriterPool::instance().giveBack(std::move(writer_)); }
  WriterLease(const WriterLease&) = delete;
  WriterLease& operator=(const WriterLease&) = delete;
  Json::StreamWriter* operator->() const { return writer_.get(); }

 private:
  std::unique_ptr<Json::StreamWriter> writer_;
};

void QueueStyled(loginlogic::ServiceMsgQueue& queue, const Json::Value& value) {
  std::string text = LoginLogicQorService::StyledText(value);
  queue.PushSendMsg(text.data(), static_cast<uint32_t>(text.size()));
  SecureWipe(text);
}

}  // namespace

std::string LoginLogicQorService::StyledText(const Json::Value& value) {
  // The same text as Json::Value::toStyledString (tab indentation, one line
  // feed at the end), from a writer taken from a pool: making the writer costs
  // more than writing a short reply.
  WriterLease writer;
  // Replies carry tokens: every buffer the text grows through is wiped when it goes.
  SecureString styled;
  SecureStringSink sink(styled);
  std::ostream out(&sink);
  writer->write(value, &out);
  styled.push_back('\n');
  return std::string(styled.data(), styled.size());
}

LoginLogicQorService::LoginLogicQorService() = default;

LoginLogicQorService::~LoginLogicQorService() = default;

void LoginLogicQorService::QueueReply(const Json::Value& value) {
  QueueStyled(syncFlag.load() ? syncQueue : asyncQueue, value);
}

void LoginLogicQorService::QueueNotify(const Json::Value& value) { QueueStyled(asyncQueue, value); }

void LoginLogicQorService::EchoRequest(Json::Value& reply, Json::Value& request, const char* defaultDescription) {
  Json::Value& description = request["description"];
  if (description.isString()) {
    reply["description"] = description;
  } else if (defaultDescription != nullptr) {
    reply["description"] = defaultDescription;
  }
  Json::Value& cmd = request["cmd"];
  if (cmd.isUInt()) {
    reply["rsp"] = cmd.asUInt();
  }
  Json::Value& sno = request["sno"];
  if (sno.isUInt()) {
    reply["sno"] = sno.asUInt();
  }
}

void LoginLogicQorService::MakeRspWithParam(int result, const Json::Value& param, Json::Value& request,
                                            const char* defaultDescription) {
  Json::Value reply(Json::objectValue);
  EchoRequest(reply, request, defaultDescription);
  reply["result"] = result;
  reply["param"] = param;
  QueueReply(reply);
}

void LoginLogicQorService::MakeRsp(int result, Json::Value& request, const char* defaultDescription) {
  Json::Value reply(Json::objectValue);
  EchoRequest(reply, request, defaultDescription);
  reply["result"] = result;
  QueueReply(reply);
}

void LoginLogicQorService::MakeParamErrorRsp(const std::exception& error, Json::Value& request) {
  const char* reason = error.what();
  if (reason == nullptr) {
    return;
  }
  Json::Value reply(Json::objectValue);
  EchoRequest(reply, request, nullptr);
  reply["result"] = 1;
  reply["reason"] = std::string("some param is not correct! ") + reason;
  // The host sees what it sent, but never a credential it sent.
  reply["src_req"] = MaskedRequest(request);
  QueueReply(reply);
}

void LoginLogicQorService::PushSendMsg(const char* text, uint32_t length) {
  (syncFlag.load() ? syncQueue : asyncQueue).PushSendMsg(text, length);
}

void LoginLogicQorService::PushRecvMsg(char* text, uint32_t length) {
  asyncQueue.PushRecvMsg(text, length);
  // Once more, so that the caller's bytes are gone whatever the queue did with
  // a text it could copy; a refused length leaves them alone.
  if (text != nullptr && length != 0 && length <= loginlogic::ServiceMsgQueue::kMaxTextLength) {
    memset_s(text, length, 0, length);
  }
}

bool LoginLogicQorService::PopSendMsg(char** out) { return asyncQueue.PopSendMsg(out); }
