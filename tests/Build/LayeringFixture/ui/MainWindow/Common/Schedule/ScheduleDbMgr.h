// The shared template store.
