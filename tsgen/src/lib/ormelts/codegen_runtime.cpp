// The support library that every generated module ends with, so that each module stands alone.
#include "ormelts/codegen.h"

namespace ormelts::codegen {

const std::string_view runtime_library_text = R"TS(
/////////////////////////////////////////////////////////////////////
// Runtime library
/////////////////////////////////////////////////////////////////////

export type Int = number

export type Option<T> = null | { value: T }

function _ormel_missing_json_field(type_name: string, json_field_name: string) {
  throw new Error(`missing field '${json_field_name}'`
                  + ` in JSON object of type '${type_name}'`)
}

function _ormel_missing_ts_field(type_name: string, ts_field_name: string) {
  throw new Error(`missing field '${ts_field_name}'`
                  + ` in TypeScript object of type '${type_name}'`)
}

// The text of a refused value in a message: its JSON text, cut at 200 characters. A number
// that has no JSON text (1e400 reads as Infinity) is named as it is, not as the null that
// JSON.stringify makes of it, and a value without any (undefined) is shown as such.
function _ormel_show_value(value: any): string {
  const json = typeof value === 'number' && !isFinite(value) ? undefined : JSON.stringify(value)
  const text = json === undefined ? String(value) : json
  return text.length > 200 ? text.substring(0, 200) + '…' : text
}

function _ormel_bad_json(expected_type: string, json_value: any, context: any) {
  throw new Error(`incompatible JSON value where`
                  + ` type '${expected_type}' was expected: '${_ormel_show_value(json_value)}'.`
                  + ` Occurs in '${JSON.stringify(context)}'.`)
}

function _ormel_bad_ts(expected_type: string, ts_value: any, context: any) {
  throw new Error(`incompatible TypeScript value where`
                  + ` type '${expected_type}' was expected: '${_ormel_show_value(ts_value)}'.`
                  + ` Occurs in '${JSON.stringify(context)}'.`)
}

// Thrown for a JSON value nested deeper than the readers' stack reaches; each reader of a
// recursive type that it passes on its way out counts one more level. Made with a message, its
// own member, which is then rewritten where hardened JavaScript has frozen Error.prototype.
class _ormel_too_deep_error extends Error {
  levels = 0
}

function _ormel_too_deep(e: any): any {
  if (e instanceof RangeError)
    e = new _ormel_too_deep_error('')
  if (e instanceof _ormel_too_deep_error) {
    e.levels++
    e.message = `JSON value nested too deeply to read: the stack ran out`
                + ` ${e.levels} levels of recursive types deep`
  }
  return e
}

function _ormel_check_json_tuple(len: Int, x: any, context: any) {
  if (! (Array.isArray(x) && x.length === len))
    _ormel_bad_json('tuple of length ' + len, x, context);
}

function _ormel_check_ts_tuple(len: Int, x: any, context: any) {
  if (! (Array.isArray(x) && x.length === len))
    _ormel_bad_ts('tuple of length ' + len, x, context);
}

// null and arrays pass typeof's test for objects but are no JSON objects.
function _ormel_is_object(x: any): boolean {
  return typeof x === 'object' && x !== null && !Array.isArray(x)
}

function _ormel_check_json_object(expected_type: string, x: any, context: any) {
  if (!_ormel_is_object(x))
    _ormel_bad_json(expected_type, x, context);
}

function _ormel_check_ts_object(expected_type: string, x: any, context: any) {
  if (!_ormel_is_object(x))
    _ormel_bad_ts(expected_type, x, context);
}

// Own members only: an absent member named constructor or toString is absent, not the
// function that every object inherits. Typed, so that a writer names only declared members.
function _ormel_member<T, K extends keyof T>(x: T, name: K): T[K] {
  return Object.prototype.hasOwnProperty.call(x, name) ? x[name] : (undefined as T[K])
}

// A required member, looked up as _ormel_member does, for the reader or the writer of its
// record to convert by a call of its own: a helper that called the member's function would be
// one more frame for each level of a record nested in itself.
function _ormel_required_json_member(type_name: string, x: any, name: string): any {
  const value = _ormel_member(x, name)
  if (value === undefined)
    _ormel_missing_json_field(type_name, name)
  return value
}

function _ormel_required_ts_member<T, K extends keyof T>(type_name: string, field_name: string,
                                                        x: T, name: K): T[K] {
  const value = _ormel_member(x, name)
  if (value === undefined)
    _ormel_missing_ts_field(type_name, field_name)
  return value
}

// The constructor of the records that a reader builds, from the function that sets their
// members: plain objects all the same, whose prototype is Object.prototype.
function _ormel_plain_constructor<T, A extends any[]>(init: (this: T, ...members: A) => void):
  new (...members: A) => T {
  init.prototype = Object.prototype
  return init as unknown as new (...members: A) => T
}

// A member named as one of Object.prototype's, which assigning would not set where that is
// frozen, nor for __proto__.
function _ormel_define_member(x: object, name: string, value: any) {
  Object.defineProperty(x, name, { value, enumerable: true, writable: true, configurable: true })
}

function _ormel_read_unit(x: any, context: any): null {
  if (x === null)
    return null
  _ormel_bad_json('null', x, context)
  throw new Error('impossible')
}

function _ormel_read_bool(x: any, context: any): boolean {
  if (typeof x === 'boolean')
    return x
  _ormel_bad_json('boolean', x, context)
  throw new Error('impossible')
}

function _ormel_read_int(x: any, context: any): Int {
  if (Number.isInteger(x))
    return x
  _ormel_bad_json('integer', x, context)
  throw new Error('impossible')
}

function _ormel_read_float(x: any, context: any): number {
  if (typeof x === 'number' && isFinite(x))
    return x
  _ormel_bad_json('number', x, context)
  throw new Error('impossible')
}

// A surrogate without its other half is no character and has no UTF-8 form: such a string is
// refused, as the OCaml readers refuse it.
const _ormel_lone_surrogate = /[\ud800-\udbff](?![\udc00-\udfff])|(?:^|[^\ud800-\udbff])[\udc00-\udfff]/

function _ormel_read_string(x: any, context: any): string {
  if (typeof x === 'string' && !_ormel_lone_surrogate.test(x))
    return x
  _ormel_bad_json('string', x, context)
  throw new Error('impossible')
}

// An untyped value is returned as it is, once each number in it has passed the test of a float
// (JSON.parse reads 1e400 as Infinity, which JSON.stringify writes as null) and each string and
// member name that of a string, in the order of the text. It is walked by recursion, which is
// fast, down to _ormel_abstract_depth levels of containers. Past them, or where the stack runs
// out first (a value read deep inside others), it is walked again from the start with stacks of
// its own, so that no depth of nesting runs out of stack; that walk does not enter a container
// twice, so that a written value that holds itself, which is deeper than any depth, ends.
const _ormel_abstract_depth = 1000

function _ormel_check_abstract(check_float: (x: any, context: any) => number,
                               check_string: (x: any, context: any) => string,
                               x: any, context: any): any {
  let walked = false
  try {
    walked = _ormel_walk_abstract(check_float, check_string, x, context, _ormel_abstract_depth)
  }
  catch (e) {
    if (!(e instanceof RangeError))
      throw e
  }
  if (!walked)
    _ormel_walk_abstract_with_stacks(check_float, check_string, x, context)
  return x
}

// False where the walk stopped at the depth it was given.
function _ormel_walk_abstract(check_float: (x: any, context: any) => number,
                              check_string: (x: any, context: any) => string,
                              value: any, context: any, depth: number): boolean {
  if (typeof value === 'number')
    check_float(value, context)
  else if (typeof value === 'string')
    check_string(value, context)
  else if (typeof value === 'object' && value !== null) {
    if (depth === 0)
      return false
    if (Array.isArray(value)) {
      for (let i = 0; i < value.length; i++) {
        if (!_ormel_walk_abstract(check_float, check_string, value[i], value, depth - 1))
          return false
      }
    }
    else {
      const keys = Object.keys(value)
      for (let i = 0; i < keys.length; i++) {
        const key = keys[i] as string
        check_string(key, value)
        if (!_ormel_walk_abstract(check_float, check_string, value[key], value, depth - 1))
          return false
      }
    }
  }
  return true
}

// The stacks hold the values to check and, beside them, the containers that they are in.
function _ormel_walk_abstract_with_stacks(check_float: (x: any, context: any) => number,
                                          check_string: (x: any, context: any) => string,
                                          x: any, context: any) {
  const values: any[] = [x]
  const contexts: any[] = [context]
  const seen = new Set<any>()
  while (values.length > 0) {
    const value = values.pop()
    const around = contexts.pop()
    if (typeof value === 'number')
      check_float(value, around)
    else if (typeof value === 'string')
      check_string(value, around)
    else if (typeof value === 'object' && value !== null && !seen.has(value)) {
      seen.add(value)
      if (Array.isArray(value)) {
        for (let i = value.length - 1; i >= 0; i--) {
          values.push(value[i])
          contexts.push(value)
        }
      }
      else {
        const keys = Object.keys(value)
        for (let i = keys.length - 1; i >= 0; i--) {
          const key = keys[i] as string
          values.push(value[key], key)
          contexts.push(value, value)
        }
      }
    }
  }
}

function _ormel_read_abstract(x: any, context: any): any {
  return _ormel_check_abstract(_ormel_read_float, _ormel_read_string, x, context)
}

// A member holding null is absent, as the OCaml readers read it: the value stays of its type.
function _ormel_read_optional_field<T>(read_elt: (x: any, context: any) => T,
                                       x: any,
                                       context: any): T | undefined {
  if (x === undefined || x === null)
    return undefined
  else
    return read_elt(x, context)
}

function _ormel_read_field_with_default<T>(read_elt: (x: any, context: any) => T,
                                           default_: T,
                                           x: any,
                                           context: any): T {
  if (x === undefined || x === null)
    return default_
  else
    return read_elt(x, context)
}

// A member of a unit, nullable or untyped field, whose null is a value of its own: only an
// absent member takes the default (undefined for an optional field).
function _ormel_read_field_admitting_null<T, D>(read_elt: (x: any, context: any) => T,
                                                default_: D,
                                                x: any,
                                                context: any): T | D {
  if (x === undefined)
    return default_
  else
    return read_elt(x, context)
}

function _ormel_read_option<T>(read_elt: (x: any, context: any) => T):
  (x: any, context: any) => Option<T> {
  function read_option(x: any, context: any): Option<T> {
    if (x === 'None')
      return null
    else {
      _ormel_check_json_tuple(2, x, context);
      switch (x[0]) {
        case 'Some':
          return { value: read_elt(x[1], context) }
        default:
          _ormel_bad_json('option', x, context)
          throw new Error('impossible')
      }
    }
  }
  return read_option
}

function _ormel_read_nullable<T>(read_elt: (x: any, context: any) => T):
  (x: any, context: any) => (T | null) {
  function read_nullable(x: any, context: any): T | null {
    if (x === null)
      return null
    else
      return read_elt(x, context)
  }
  return read_nullable
}

function _ormel_read_array<T>(read_elt: (x: any, context: any) => T):
  (elts: any, context: any) => T[] {
  function read_array(elts: any, context: any): T[] {
    if (Array.isArray(elts))
      return elts.map((x) => read_elt(x, elts))
    else {
      _ormel_bad_json('array', elts, context)
      throw new Error('impossible')
    }
  }
  return read_array
}

function _ormel_read_assoc_array_into_map<K, V>(
    read_key: (key: any, context: any) => K,
    read_value: (value: any, context: any) => V
  ): (x: any, context: any) => Map<K, V> {
  function read_assoc(elts: any, context: any): Map<K, V> {
    if (Array.isArray(elts)) {
      const res = new Map<K, V>([])
      for (const x of elts) {
        if (Array.isArray(x) && x.length === 2)
          res.set(read_key(x[0], x), read_value(x[1], x))
        else {
          _ormel_bad_json('pair', x, elts)
          throw new Error('impossible')
        }
      }
      return res
    }
    else {
      _ormel_bad_json('array', elts, context)
      throw new Error('impossible')
    }
  }
  return read_assoc
}

function _ormel_read_assoc_object_into_map<T>(
    read_value: (value: any, context: any) => T
  ): (x: any, context: any) => Map<string, T> {
  function read_assoc(elts: any, context: any): Map<string, T> {
    if (_ormel_is_object(elts)) {
      const res = new Map<string, T>([])
      for (const [key, value] of Object.entries(elts))
        res.set(_ormel_read_string(key, elts), read_value(value, elts))
      return res
    }
    else {
      _ormel_bad_json('object', elts, context)
      throw new Error('impossible')
    }
  }
  return read_assoc
}

function _ormel_read_assoc_object_into_array<T>(
    read_value: (value: any, context: any) => T
  ): (x: any, context: any) => [string, T][] {
  function read_assoc(elts: any, context: any): [string, T][] {
    if (_ormel_is_object(elts)) {
      const res: [string, T][] = []
      for (const [key, value] of Object.entries(elts))
        res.push([_ormel_read_string(key, elts), read_value(value, elts)])
      return res
    }
    else {
      _ormel_bad_json('object', elts, context)
      throw new Error('impossible')
    }
  }
  return read_assoc
}

function _ormel_write_unit(x: any, context: any) {
  if (x === null)
    return x
  _ormel_bad_ts('null', x, context)
  throw new Error('impossible')
}

function _ormel_write_bool(x: any, context: any): boolean {
  if (typeof x === 'boolean')
    return x
  _ormel_bad_ts('boolean', x, context)
  throw new Error('impossible')
}

function _ormel_write_int(x: any, context: any): Int {
  if (Number.isInteger(x))
    return x
  _ormel_bad_ts('integer', x, context)
  throw new Error('impossible')
}

function _ormel_write_float(x: any, context: any): number {
  if (typeof x === 'number' && isFinite(x))
    return x
  _ormel_bad_ts('number', x, context)
  throw new Error('impossible')
}

function _ormel_write_string(x: any, context: any): string {
  if (typeof x === 'string')
    return x
  _ormel_bad_ts('string', x, context)
  throw new Error('impossible')
}

// Its strings are written without a test of their characters, as a string is.
function _ormel_write_abstract(x: any, context: any): any {
  return _ormel_check_abstract(_ormel_write_float, _ormel_write_string, x, context)
}

// The factories' type parameters default to any, so that an untyped element function (a
// tuple's, for one) still gives a typed result.
function _ormel_write_option<T = any>(write_elt: (x: T, context: any) => any):
  (elts: Option<T>, context: any) => any {
  function write_option(x: Option<T>, context: any): any {
    if (x === null)
      return 'None'
    else
      return ['Some', write_elt(x.value, context)]
  }
  return write_option
}

function _ormel_write_nullable<T = any>(write_elt: (x: T, context: any) => any):
  (x: T | null, context: any) => any {
  function write_option(x: T | null, context: any): any {
    if (x === null)
      return null
    else
      return write_elt(x, context)
  }
  return write_option
}

function _ormel_write_array<T = any>(write_elt: (elt: T, context: any) => any):
  (elts: T[], context: any) => any {
  function write_array(elts: T[], context: any): any {
    if (Array.isArray(elts))
      return elts.map((x) => write_elt(x, elts))
    _ormel_bad_ts('array', elts, context)
    throw new Error('impossible')
  }
  return write_array
}

// An array has a forEach too, which would write its indices as keys.
function _ormel_check_ts_map(elts: any, context: any) {
  if (!(elts instanceof Map))
    _ormel_bad_ts('Map', elts, context)
}

function _ormel_write_assoc_map_to_array<K = any, V = any>(
    write_key: (key: K, context: any) => any,
    write_value: (value: V, context: any) => any
  ): (elts: Map<K, V>, context: any) => any {
  function write_assoc(elts: Map<K, V>, context: any): any {
    _ormel_check_ts_map(elts, context)
    const res: any[] = []
    elts.forEach((value: V, key: K) =>
      res.push([write_key(key, elts), write_value(value, elts)])
    )
    return res
  }
  return write_assoc
}

function _ormel_write_assoc_map_to_object<T = any>(
    write_value: (value: T, context: any) => any
  ): (elts: Map<string, T>, context: any) => any {
  function write_assoc(elts: Map<string, T>, context: any): any {
    _ormel_check_ts_map(elts, context)
    const res: any = {}
    // Defined rather than assigned, so that a key __proto__ is a member like any other
    // instead of replacing the object's prototype.
    elts.forEach((value: T, key: string) =>
      Object.defineProperty(res, key, { value: write_value(value, elts), enumerable: true,
                                        writable: true, configurable: true })
    )
    return res
  }
  return write_assoc
}

function _ormel_write_assoc_array_to_object<T = any>(
    write_value: (value: T, context: any) => any
  ): (elts: [string, T][], context: any) => any {
  function write_assoc(elts: [string, T][], context: any): any {
    if (!Array.isArray(elts))
      _ormel_bad_ts('array', elts, context)
    const res: any = {}
    for (const [key, value] of elts)
      Object.defineProperty(res, key, { value: write_value(value, elts), enumerable: true,
                                        writable: true, configurable: true })
    return res
  }
  return write_assoc
}

// Only an undefined member is absent: null is a value of an option or nullable type (None),
// written by the member's own writer, which refuses it for any other type.
function _ormel_write_optional_field<T>(write_elt: (x: T, context: any) => any,
                                        x: T | undefined,
                                        context: any): any {
  if (x === undefined)
    return x
  else
    return write_elt(x, context)
}

function _ormel_write_field_with_default<T>(write_elt: (x: T, context: any) => any,
                                            default_: T,
                                            x: T,
                                            context: any): T {
  const value = x === undefined ? default_ : x
  return write_elt(value, context)
}
)TS";

}  // namespace ormelts::codegen
