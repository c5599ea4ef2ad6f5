// A record schedule state header.
