// The TypeScript side of the differential test: typed values of every definition of
// contract.ormel, and the verdict of each generated reader on JSON texts.
//   node contract_values.js write OUT       writes {definition: [JSON text, ...]} to OUT
//   node contract_values.js read IN OUT     reads [[definition, JSON text], ...] from IN and
//                                          writes one verdict per text to OUT
import * as c from './contract'

// node's own modules, without their type declarations (no package beyond typescript).
declare const require: (module: string) => any
declare const process: { argv: string[] }
const fs = require('fs')

type Entry = { read: (x: any) => any, write: (x: any) => any, values: any[] }

// Typed here, so that every value is one that the module's types admit.
function entry<T>(read: (x: any) => T, write: (x: T) => any, values: T[]): Entry {
  return { read, write: write as (x: any) => any, values }
}

const point: c.Point = { x_: 1, y: 2.5 }
const fields: c.Fields = {
  req: 1, def: 2, text: 't', items: [3, 4], explicit: 5, origin: point, class_: 'c',
  dd: null, dm: new Map(), un: null, ab: { any: ['json', 1, null] },
}
// Left out, toString would be taken for Object's method by the type checker: set to undefined,
// as a caller without exactOptionalPropertyTypes may set it, and written as absent.
const protosWithoutToString: any = { toString: undefined, valueOf: 1.5, isPrototypeOf: true }
const shapes: c.Shape[] = [
  { kind: 'Dot' }, { kind: 'Circle', value: 1.5 }, { kind: 'Rect', value: [0, -2] },
  { kind: 'Tagged', value: 7 },
]

const table: { [definition: string]: Entry } = {
  point: entry(c.readPoint, c.writePoint, [point, { x_: -1e300, y: 0 }]),
  fields: entry(c.readFields, c.writeFields, [
    fields,
    { ...fields, opt: 6, nested: point, maybe_null: null, oo: null, dd: { value: 8 },
      dm: new Map([['k', 9], ['', 10]]), ab: null },
    { ...fields, maybe_null: 11, oo: { value: 12 }, items: [] },
  ]),
  protos: entry(c.readProtos, c.writeProtos, [
    protosWithoutToString,
    { constructor_: 1, toString: 's', valueOf: 0, isPrototypeOf: false },
  ]),
  shape: entry(c.readShape, c.writeShape, shapes),
  bare: entry(c.readBare, c.writeBare, [{ kind: 'A' }, { kind: 'B' }, { kind: 'C' }]),
  empty: entry(c.readEmpty, c.writeEmpty, []),
  payloads: entry(c.readPayloads, c.writePayloads,
                  [{ kind: 'P', value: 1 }, { kind: 'Q', value: ['a', 'b'] }]),
  tree: entry(c.readTree, c.writeTree, [
    { kind: 'Leaf' },
    { kind: 'Node', value: [{ kind: 'Leaf' }, 1,
                            { kind: 'Node', value: [{ kind: 'Leaf' }, 2, { kind: 'Leaf' }] }] },
  ]),
  nshape: entry(c.readNshape, c.writeNshape, [null, ...shapes]),
  npayloads: entry(c.readNpayloads, c.writeNpayloads, [null, { kind: 'P', value: 3 }]),
  nempty: entry(c.readNempty, c.writeNempty, [null]),
  ints: entry(c.readInts, c.writeInts, [[], [1, -2, 9007199254740991]]),
  floats: entry(c.readFloats, c.writeFloats, [[1.5, -0, 3, 1e-300]]),
  strings: entry(c.readStrings, c.writeStrings, [['', 'é\n"\\', '\u0000']]),
  bools: entry(c.readBools, c.writeBools, [[true, false]]),
  nothing: entry(c.readNothing, c.writeNothing, [null]),
  any_json: entry(c.readAnyJson, c.writeAnyJson, [null, 1, 'a', [{}], { a: [true] }]),
  maybe: entry(c.readMaybe, c.writeMaybe, [null, { value: null }, { value: { value: 3 } }]),
  nint: entry(c.readNint, c.writeNint, [null, 4]),
  pair: entry(c.readPair, c.writePair, [[1, 'a']]),
  object_list: entry(c.readObjectList, c.writeObjectList, [[], [['a', 1], ['b', 2]]]),
  object_map: entry(c.readObjectMap, c.writeObjectMap,
                    [new Map(), new Map([['a', 1.5], ['__proto__', 2]])]),
  array_map: entry(c.readArrayMap, c.writeArrayMap, [new Map([[1, 'a'], [2, 'b']])]),
  pairs: entry(c.readPairs, c.writePairs, [[['a', 1]]]),
  wrapped: entry(c.readWrapped, c.writeWrapped, [{ w: 1 }]),
  opt_list: entry(c.readOptList, c.writeOptList, [[null, { value: 1 }]]),
  alias: entry(c.readAlias, c.writeAlias, [point]),
  nlist: entry(c.readNlist, c.writeNlist, [null, [1, 2]]),
  npoint: entry(c.readNpoint, c.writeNpoint, [null, point]),
  opt_bare: entry(c.readOptBare, c.writeOptBare, [null, { value: { kind: 'B' } }]),
  chain: entry(c.readChain, c.writeChain, [
    { next: { value: { next: null, v: 'b' } }, v: 'a' },
  ]),
  deep: entry(c.readDeep, c.writeDeep, [
    { m: [['k', [1, { value: point }]], ['z', [2, null]]], t: [true, null],
      l: [shapes, []] },
    { m: [], t: [false, 's'], l: [] },
  ]),
}

// The library's own errors; anything else (a TypeError of the platform) is a fault.
function isLibraryError(e: unknown): boolean {
  return e instanceof Error && /^(incompatible JSON value|missing field)/.test(e.message)
}

const [mode, ...files] = process.argv.slice(2)
if (mode === 'write') {
  const out: { [definition: string]: string[] } = {}
  for (const [name, e] of Object.entries(table))
    out[name] = e.values.map((v) => JSON.stringify(e.write(v)))
  fs.writeFileSync(files[0], JSON.stringify(out))
} else if (mode === 'read') {
  const texts: [string, string][] = JSON.parse(fs.readFileSync(files[0], 'utf8'))
  const verdicts = texts.map(([name, text]) => {
    const definition = table[name]
    if (definition === undefined)
      throw new Error(`no values for ${name}`)
    try {
      // Whatever is read is written back: that text must fit the schema without leniency.
      const value = definition.read(JSON.parse(text))
      return { accepted: true, written: JSON.stringify(definition.write(value)) }
    } catch (e) {
      return { accepted: false, fault: isLibraryError(e) ? undefined : String(e) }
    }
  })
  fs.writeFileSync(files[1], JSON.stringify(verdicts))
} else {
  throw new Error(`unknown mode ${mode}`)
}
