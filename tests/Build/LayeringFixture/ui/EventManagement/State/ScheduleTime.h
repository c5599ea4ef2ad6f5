// An event page state header.
