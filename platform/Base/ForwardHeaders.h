#pragma once

namespace Base {

// The header with which the web server shows the protocol server that a
// request's "X-Forwarded-For" is its own: it carries the forwarding key.
constexpr char kForwardKeyHeader[] = "X-Forward-Key";

} // namespace Base
