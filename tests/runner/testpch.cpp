// Owns the precompiled headers that the test executables share; nothing else.
