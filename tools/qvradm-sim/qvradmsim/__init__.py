"""Back-office simulator: the remote methods of "Quivero Administrativo" over
HTTP/JSON, with generated data, sessions, order upload and fault injection."""
