#pragma once
// MessageServerError: a call on the message server MSG_SERV.EXE (its object
// "TCFMapServ" on the session bus) failed: no session bus, no server that
// runs or that the bus can start, an error answer, no answer in time.
//
// The link calls that talk to the server raise it (<convtaux/message_link.h>):
// a receiver's PInitMsg and FCreateMap, an emitter's PMsgHandler when called
// directly (as the message hook, LinkErrorReports catches it).  what() says
// which call failed and why, in English.
//
//   try {
//       receiver.PInitMsg(0, 0, 1, 1, 100, "U_ERROR");
//   } catch (const convtaux::MessageServerError &error) {
//       std::cerr << "no collector: " << error.what() << '\n';
//   }

#include <convtaux/export.h>

#include <stdexcept>
#include <string>

namespace convtaux {

class CONVTAUX_MESSAGING_EXPORT MessageServerError : public std::runtime_error {
public:
    explicit MessageServerError(const std::string &what);
    MessageServerError(const MessageServerError &) = default;
    MessageServerError &operator=(const MessageServerError &) = default;
    ~MessageServerError() override;
};

} // namespace convtaux
