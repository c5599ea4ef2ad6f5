// The shared schedule segments.
