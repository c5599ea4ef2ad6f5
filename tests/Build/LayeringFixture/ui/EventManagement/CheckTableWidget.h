// The event pages' check table.
