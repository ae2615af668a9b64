#pragma once
// What the session bus answered when LinkErrorReports asked it to start the
// message server.
//
//   if (!LinkErrorReports(2000) && !ServerStartRefusal().empty())
//       ... the bus could not start the server: "name: message" of its error

#include <string>

namespace convtaux {

// The bus's error when it could not start the server during the last
// LinkErrorReports that did not link; "" otherwise.  On the link's thread.
const std::string &ServerStartRefusal();

} // namespace convtaux
