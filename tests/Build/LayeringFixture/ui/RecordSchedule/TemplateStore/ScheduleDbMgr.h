// A record schedule header.
