// Windows and the shadow frame buffer.
