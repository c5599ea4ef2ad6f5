// The segment helpers the record schedule's conversions stand on.
