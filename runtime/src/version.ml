let version = "2.9.1"
