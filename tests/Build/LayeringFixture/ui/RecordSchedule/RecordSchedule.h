// The record schedule page.
