  // event: listening to and emitting events.
  const event = {}
