module Ob_run = Ormelgen_runtime.Ob_run
module Oj_run = Ormelgen_runtime.Oj_run
module Ov_run = Ormelgen_runtime.Ov_run
module Util = Ormelgen_runtime.Util
module Json_adapter = Ormelgen_runtime.Json_adapter
module Version = Version
