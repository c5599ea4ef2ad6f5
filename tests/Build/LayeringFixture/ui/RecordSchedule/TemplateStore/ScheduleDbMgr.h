// The template store.
