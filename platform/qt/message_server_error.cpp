// The public error of the message server calls, which every automation
// failure is (automation.h).
#include <convtaux/message_server_error.h>

namespace convtaux {

MessageServerError::MessageServerError(const std::string &what) : std::runtime_error(what) {}

MessageServerError::~MessageServerError() = default;

} // namespace convtaux
