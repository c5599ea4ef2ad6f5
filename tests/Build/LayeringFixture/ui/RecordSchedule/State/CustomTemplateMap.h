// The custom templates.
