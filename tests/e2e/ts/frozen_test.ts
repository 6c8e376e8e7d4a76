// The end-to-end tables again, where the prototypes of the built-in objects are frozen, as
// hardened JavaScript freezes them, before the generated module is loaded: members named as
// Object.prototype's properties cannot be assigned there, only defined, nor can an error's
// inherited message.
declare function require(name: string): any

for (const builtin of [Object, Function, Array, Error, RangeError, TypeError, Map, Set, String,
                       Number, Boolean, RegExp])
  Object.freeze(builtin.prototype)
require('./e2e_test')
