// The readers and writers that a person would write for the types of codec.ormel, making the
// checks that the generated ones make: a record is an object, its members are own members,
// required members are present, integers are integers, numbers are finite, strings read have
// no lone surrogate, optional members holding null are absent, tuples have their length; an
// untyped value has finite numbers and, read, strings and member names without lone surrogate.
import { Narrow, Shape } from './codec'

const hasOwn = Object.prototype.hasOwnProperty

export function fail(expected: string, value: any): never {
  throw new Error(`expected ${expected}, got ${JSON.stringify(value)}`)
}

export function member(x: any, name: string): any {
  return hasOwn.call(x, name) ? x[name] : undefined
}

export function required(x: any, name: string): any {
  const value = member(x, name)
  if (value === undefined)
    throw new Error(`missing member ${name}`)
  return value
}

export function isObject(x: any): boolean {
  return typeof x === 'object' && x !== null && !Array.isArray(x)
}

export function int(x: any): number {
  if (!Number.isInteger(x))
    fail('an integer', x)
  return x
}

export function float(x: any): number {
  if (typeof x !== 'number' || !isFinite(x))
    fail('a number', x)
  return x
}

export function bool(x: any): boolean {
  if (typeof x !== 'boolean')
    fail('a boolean', x)
  return x
}

const loneSurrogate = /[\ud800-\udbff](?![\udc00-\udfff])|(?:^|[^\ud800-\udbff])[\udc00-\udfff]/

export function readString(x: any): string {
  if (typeof x !== 'string' || loneSurrogate.test(x))
    fail('a string', x)
  return x
}

export function writeString(x: any): string {
  if (typeof x !== 'string')
    fail('a string', x)
  return x
}

export function readNarrow(x: any): Narrow {
  if (!isObject(x))
    fail('a Narrow', x)
  const count = member(x, 'count')
  const r: Narrow = {
    id: int(required(x, 'id')),
    score: float(required(x, 'score')),
    active: bool(required(x, 'active')),
    count: count == null ? 0 : int(count),
    label: readString(required(x, 'label')),
  }
  const name = member(x, 'name')
  if (name != null)
    r.name = readString(name)
  const rank = member(x, 'rank')
  if (rank != null)
    r.rank = int(rank)
  const note = member(x, 'note')
  if (note != null)
    r.note = readString(note)
  const ratio = member(x, 'ratio')
  if (ratio != null)
    r.ratio = float(ratio)
  const flag = member(x, 'flag')
  if (flag != null)
    r.flag = bool(flag)
  return r
}

export function writeNarrow(v: Narrow): any {
  if (!isObject(v))
    fail('a Narrow', v)
  const name = member(v, 'name')
  const rank = member(v, 'rank')
  const note = member(v, 'note')
  const count = member(v, 'count')
  const ratio = member(v, 'ratio')
  const flag = member(v, 'flag')
  return {
    id: int(required(v, 'id')),
    name: name === undefined ? undefined : writeString(name),
    score: float(required(v, 'score')),
    rank: rank === undefined ? undefined : int(rank),
    active: bool(required(v, 'active')),
    note: note === undefined ? undefined : writeString(note),
    count: count === undefined ? 0 : int(count),
    ratio: ratio === undefined ? undefined : float(ratio),
    label: writeString(required(v, 'label')),
    flag: flag === undefined ? undefined : bool(flag),
  }
}

function readShape(x: any): Shape {
  if (x === 'Dot')
    return { kind: 'Dot' }
  if (!Array.isArray(x) || x.length !== 2)
    fail('a Shape', x)
  const value = x[1]
  switch (x[0]) {
    case 'Circle':
      return { kind: 'Circle', value: float(value) }
    case 'Rect':
      if (!Array.isArray(value) || value.length !== 2)
        fail('a pair', value)
      return { kind: 'Rect', value: [float(value[0]), float(value[1])] }
    case 'Label':
      return { kind: 'Label', value: readString(value) }
  }
  return fail('a Shape', x)
}

export function readShapes(x: any): Shape[] {
  if (!Array.isArray(x))
    fail('an array', x)
  return x.map(readShape)
}

function writeShape(s: Shape): any {
  switch (s.kind) {
    case 'Dot':
      return 'Dot'
    case 'Circle':
      return ['Circle', float(s.value)]
    case 'Rect':
      if (!Array.isArray(s.value) || s.value.length !== 2)
        fail('a pair', s.value)
      return ['Rect', [float(s.value[0]), float(s.value[1])]]
    case 'Label':
      return ['Label', writeString(s.value)]
  }
  return fail('a Shape', s)
}

export function writeShapes(x: Shape[]): any {
  if (!Array.isArray(x))
    fail('an array', x)
  return x.map(writeShape)
}

// An untyped value is walked by recursion, as a person would walk it.
export function readUntyped(x: any): any {
  if (typeof x === 'number')
    float(x)
  else if (typeof x === 'string')
    readString(x)
  else if (typeof x === 'object' && x !== null) {
    if (Array.isArray(x)) {
      for (const value of x)
        readUntyped(value)
    }
    else {
      for (const key of Object.keys(x)) {
        readString(key)
        readUntyped(x[key])
      }
    }
  }
  return x
}

export function writeUntyped(x: any): any {
  if (typeof x === 'number')
    float(x)
  else if (typeof x === 'object' && x !== null) {
    if (Array.isArray(x)) {
      for (const value of x)
        writeUntyped(value)
    }
    else {
      for (const key of Object.keys(x))
        writeUntyped(x[key])
    }
  }
  return x
}
