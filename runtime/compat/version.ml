let version = Ormelgen_runtime.Version.version
