// The shared custom templates.
