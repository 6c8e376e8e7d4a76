// Reads JSON texts with the generated readers, compares the values, writes them back, and
// checks the exact messages of refused values.
import * as s from './e2e'

let passed = 0
let failed = 0

function check(what: string, ok: boolean, detail: string): void {
  if (ok) {
    passed++
  } else {
    failed++
    console.log(`FAIL ${what}: ${detail}`)
  }
}

// Deep equality that also compares Maps and tells undefined members from absent ones.
function same(a: any, b: any): boolean {
  if (a instanceof Map && b instanceof Map)
    return same([...a], [...b])
  if (Array.isArray(a) && Array.isArray(b))
    return a.length === b.length && a.every((v, i) => same(v, b[i]))
  if (typeof a === 'object' && typeof b === 'object' && a !== null && b !== null
      && !Array.isArray(a) && !Array.isArray(b)) {
    const ka = Object.keys(a).sort()
    const kb = Object.keys(b).sort()
    return same(ka, kb) && ka.every((k) => same(a[k], b[k]))
  }
  return Object.is(a, b)
}

function show(v: any): string {
  return v instanceof Map ? `Map ${JSON.stringify([...v])}` : String(JSON.stringify(v))
}

const inheritedText = '{"toString": "s", "valueOf": 1, "hasOwnProperty": 2, "isPrototypeOf": true,'
  + ' "propertyIsEnumerable": 3, "toLocaleString": "l", "constructor": 4, "__proto__": "p",'
  + ' "__defineGetter__": 5, "__defineSetter__": 6, "__lookupGetter__": 7, "__lookupSetter__": 8,'
  + ' "n": 9}'
const inherited = { toString: 's', valueOf: 1, hasOwnProperty: 2, isPrototypeOf: true,
                    propertyIsEnumerable: 3, toLocaleString: 'l', constructor_: 4,
                    ['__proto__']: 'p', __defineGetter__: 5, __defineSetter__: 6,
                    __lookupGetter__: 7, __lookupSetter__: 8, n: 9 }
const inheritedRequiredText = '{"toString": "s", "hasOwnProperty": 2, "propertyIsEnumerable": 3,'
  + ' "constructor": 4, "__defineGetter__": 5, "__lookupGetter__": 7, "n": 9}'
const inheritedRequired = { toString: 's', hasOwnProperty: 2, propertyIsEnumerable: 3,
                            constructor_: 4, __defineGetter__: 5, __lookupGetter__: 7, n: 9 }

// (reader, JSON text, expected value, writer, JSON written back; the same text when absent)
type RoundTrip = [(x: any) => any, string, any, (x: any) => any, string?]

const roundTrips: RoundTrip[] = [
  // Records: reserved member names, optional and defaulted fields, JSON names.
  [s.readPoint, '{"x": 1, "y": 2.5}', { x_: 1, y: 2.5 }, s.writePoint],
  [s.readPoint, '{"x": 1, "y": 2, "z": 3}', { x_: 1, y: 2 }, s.writePoint, '{"x":1,"y":2}'],
  [s.readFields, '{"req": 1, "opt": 2, "def": 3, "text": "t", "items": [4], "explicit": 5,'
                 + ' "origin": {"x": 6, "y": 7}, "it\'s": "c", "ormel_id": true}',
   { req: 1, opt: 2, def: 3, text: 't', items: [4], explicit: 5, origin: { x_: 6, y: 7 },
     class_: 'c', x_ormel_id: true }, s.writeFields],
  [s.readFields, '{"req": 1, "it\'s": "c", "ormel_id": false}',
   { req: 1, def: 0, text: '', items: [], explicit: 42, origin: { x_: 1, y: 2 }, class_: 'c',
     x_ormel_id: false }, s.writeFields,
   '{"req":1,"def":0,"text":"","items":[],"explicit":42,"origin":{"x":1,"y":2},"it\'s":"c",'
   + '"ormel_id":false}'],
  // null in an optional member reads as absent, in a member with default as the default.
  [s.readFields, '{"req": 1, "opt": null, "def": null, "items": null, "it\'s": "c",'
                 + ' "ormel_id": false}',
   { req: 1, def: 0, text: '', items: [], explicit: 42, origin: { x_: 1, y: 2 }, class_: 'c',
     x_ormel_id: false }, s.writeFields,
   '{"req":1,"def":0,"text":"","items":[],"explicit":42,"origin":{"x":1,"y":2},'
   + '"it\'s":"c","ormel_id":false}'],
  // Members that every object inherits are absent unless the JSON object has them.
  [s.readProtos, '{"isPrototypeOf": true}',
   { valueOf: 0, hasOwnProperty: 7, isPrototypeOf: true }, s.writeProtos,
   '{"valueOf":0,"hasOwnProperty":7,"isPrototypeOf":true}'],
  [s.readProtos, '{"constructor": 1, "toString": "s", "valueOf": 2, "hasOwnProperty": 3,'
                 + ' "isPrototypeOf": false}',
   { constructor_: 1, toString: 's', valueOf: 2, hasOwnProperty: 3, isPrototypeOf: false },
   s.writeProtos],
  // Lists shown as Maps default to an empty Map.
  [s.readWithMaps, '{}', { om: new Map(), am: new Map() }, s.writeWithMaps, '{"om":{},"am":[]}'],
  // null stands for None here and is written as "None", not left out nor replaced by the default.
  [s.readNestedOptions, '{"oo": "None", "dd": "None"}', { oo: null, dd: null },
   s.writeNestedOptions],
  [s.readNestedOptions, '{}', { dd: { value: 1 } }, s.writeNestedOptions,
   '{"dd":["Some",1]}'],
  [s.readWrapped, '{"w": 3}', { w: 3 }, s.writeWrapped],
  // Optional members whose null is a value of their type: present when null, else absent.
  [s.readOwnNull, '{"u": null, "n": null, "j": null}', { u: null, n: null, j: null },
   s.writeOwnNull],
  [s.readOwnNull, '{"n": 3, "j": {"a": [null]}}', { n: 3, j: { a: [null] } }, s.writeOwnNull],
  [s.readOwnNull, '{}', {}, s.writeOwnNull],
  // Members named as what the reader's constructor names.
  [s.readBuilderNames, '{"prototype": 1, "value": "v", "this": true, "toString": 2}',
   { prototype: 1, value: 'v', this_: true, toString: 2 }, s.writeBuilderNames],
  [s.readBuilderNames, '{"prototype": 1, "value": null}', { prototype: 1 }, s.writeBuilderNames,
   '{"prototype":1}'],
  [s.readOrmelRecordPoint, '{"x": 1, "y": 2}', { x_: 1, y: 2 }, s.writeOrmelRecordPoint],
  // Members named as Object.prototype's own properties are own members like any other, also
  // where that prototype is frozen (frozen_test) and __proto__: a literal with a computed key
  // defines one, where `__proto__: v` would set the prototype.
  [s.readInherited, inheritedText, inherited, s.writeInherited],
  [s.readInherited, inheritedRequiredText, inheritedRequired, s.writeInherited],
  [s.readProtoNames, '{"proto": 1, "__proto__": 2}', { ['__proto__']: 1, p: 2 }, s.writeProtoNames],
  // Sums.
  [s.readShape, '"Dot"', { kind: 'Dot' }, s.writeShape],
  [s.readShape, '["circle", 1.5]', { kind: 'Circle', value: 1.5 }, s.writeShape],
  [s.readShape, '["Rect", [1, 2]]', { kind: 'Rect', value: [1, 2] }, s.writeShape],
  [s.readBare, '"b"', { kind: 'B' }, s.writeBare],
  // The JSON name c\d' (a backslash and a quote) stands exactly in the generated literals.
  [s.readBare, '"c\\\\d\'"', { kind: 'C' }, s.writeBare],
  [s.readBoxed, '["Box", 7]', { kind: 'Box', value: 7 }, s.writeBoxed],
  [s.readTree, '["Node", ["Leaf", 1, ["Node", ["Leaf", 2, "Leaf"]]]]',
   { kind: 'Node', value: [{ kind: 'Leaf' }, 1,
                           { kind: 'Node', value: [{ kind: 'Leaf' }, 2, { kind: 'Leaf' }] }] },
   s.writeTree],
  // Scalars, abstract values and unit.
  [s.readInts, '[1, -2, 1.0, 12345678901234]', [1, -2, 1, 12345678901234], s.writeInts,
   '[1,-2,1,12345678901234]'],
  [s.readFloats, '[1.5, -2, 1e300]', [1.5, -2, 1e300], s.writeFloats, '[1.5,-2,1e+300]'],
  [s.readBools, '[true, false]', [true, false], s.writeBools],
  [s.readStrings, '["a", "\\u00e9\\n"]', ['a', 'é\n'], s.writeStrings],
  [s.readNothing, 'null', null, s.writeNothing],
  [s.readAnyJson, '{"a": [1, null, "x"]}', { a: [1, null, 'x'] }, s.writeAnyJson],
  // Surrogates in pairs are characters like any other, in strings and member names.
  [s.readAnyJson, '["\\ud83d\\ude00", {"\\ud83d\\ude00": "\\u00e9"}]', ['😀', { '😀': 'é' }],
   s.writeAnyJson, '["😀",{"😀":"é"}]'],
  // Options, nullable values and tuples.
  [s.readMaybe, '"None"', null, s.writeMaybe],
  [s.readMaybe, '["Some", "None"]', { value: null }, s.writeMaybe],
  [s.readMaybe, '["Some", ["Some", 3]]', { value: { value: 3 } }, s.writeMaybe],
  [s.readOptList, '["None", ["Some", 1]]', [null, { value: 1 }], s.writeOptList],
  [s.readNint, 'null', null, s.writeNint],
  [s.readNint, '5', 5, s.writeNint],
  [s.readPair, '[1, "a"]', [1, 'a'], s.writePair],
  // Tuples inside optional and defaulted fields, nullable values, maps and options.
  [s.readTuples, '{"o": [2, "b"], "n": [3, ["c", true]], "m": [[4, [5, 6]]],'
                 + ' "ol": {"k": ["Some", [7, 8]], "z": "None"}}',
   { o: [2, 'b'], d: [1, 'a'], n: [3, ['c', true]], m: new Map([[4, [5, 6]]]),
     ol: [['k', { value: [7, 8] }], ['z', null]] }, s.writeTuples,
   '{"o":[2,"b"],"d":[1,"a"],"n":[3,["c",true]],"m":[[4,[5,6]]],'
   + '"ol":{"k":["Some",[7,8]],"z":"None"}}'],
  // Lists of pairs in their four forms.
  [s.readPairs, '[["a", 1], ["b", 2]]', [['a', 1], ['b', 2]], s.writePairs],
  [s.readObjectList, '{"a": 1, "b": 2}', [['a', 1], ['b', 2]], s.writeObjectList],
  [s.readObjectMap, '{"a": 1, "b": 2}', new Map([['a', 1], ['b', 2]]), s.writeObjectMap],
  // A member named __proto__ is data like any other, not the prototype of the object written.
  [s.readObjectMap, '{"__proto__": 1, "a": 2}', new Map([['__proto__', 1], ['a', 2]]),
   s.writeObjectMap],
  [s.readObjectList, '{"__proto__": 1}', [['__proto__', 1]], s.writeObjectList],
  [s.readArrayMap, '[[1, "a"], [2, "b"]]', new Map([[1, 'a'], [2, 'b']]), s.writeArrayMap],
  [s.readArrayMap, '[[1, "a"], [1, "b"]]', new Map([[1, 'b']]), s.writeArrayMap, '[[1,"b"]]'],
]

// An absent optional member is left out of the value read rather than set to undefined, as its
// type `a?: T` says under exactOptionalPropertyTypes. (reader, JSON text, members left out)
const leftOut: [(x: any) => object, string, string[]][] = [
  [s.readFields, '{"req": 1, "it\'s": "c", "ormel_id": false}', ['opt']],
  [s.readFields, '{"req": 1, "opt": null, "it\'s": "c", "ormel_id": false}', ['opt']],
  [s.readProtos, '{"isPrototypeOf": true}', ['constructor_']],
  [s.readNestedOptions, '{}', ['oo']],
  [s.readTuples, '{"n": null, "m": [], "ol": {}}', ['o']],
  [s.readOwnNull, '{"n": 1}', ['u', 'j']],
  [s.readBuilderNames, '{"prototype": 1}', ['value', 'this_']],
]

for (const [read, text, members] of leftOut) {
  const value = read(JSON.parse(text))
  for (const member of members)
    check(`${read.name} ${text} leaves out ${member}`, !(member in value), `read ${show(value)}`)
}

// Members stand in the order of the fields, optional ones among the others.
check('order of members', Object.keys(s.readFields({ ormel_id: true, "it's": 'c', opt: 1, req: 2 }))
      .join() === 'req,opt,def,text,items,explicit,origin,class_,x_ormel_id', 'other order')

// A record of many members, optional ones among them, is read in the order of its members,
// whatever the order of the text, and as an object that V8 keeps fast, not as a dictionary.
declare function require(name: string): any
require('v8').setFlagsFromString('--allow-natives-syntax')
const hasFastProperties = new Function('o', 'return %HasFastProperties(o)') as (o: object) => boolean
const manyText: any = {}
for (let k = 23; k >= 0; k--)
  if (k % 3 !== 1 || k % 2 === 0)
    manyText[`m${k}`] = k
const many = s.readMany(manyText)
const manyKeys = 'm0,m2,m3,m4,m5,m6,m8,m9,m10,m11,m12,m14,m15,m16,m17,m18,m20,m21,m22,m23'
check('order of many members', Object.keys(many).join() === manyKeys, Object.keys(many).join())
check('many members, fast object', hasFastProperties(many), 'a dictionary')

// Members named as Object.prototype's are the record's own, in their order, the absent optional
// ones left out.
const inheritedCases: [string, object][] = [[inheritedText, inherited],
                                            [inheritedRequiredText, inheritedRequired]]
for (const [text, expected] of inheritedCases) {
  const names = Object.getOwnPropertyNames(s.readInherited(JSON.parse(text))).join()
  check(`own members of ${text}`, names === Object.keys(expected).join(), names)
}

// Records read are plain objects, whatever their members' names, as an object literal would be.
const records: [string, object][] = [
  ['point', s.readPoint({ x: 1, y: 2 })], ['many', many],
  ['fields', s.readFields({ req: 1, opt: 2, "it's": 'c', ormel_id: true })],
  ['protos', s.readProtos({ constructor: 1, isPrototypeOf: true })],
  ['builder names', s.readBuilderNames({ prototype: 1, value: 'v', toString: 2 })],
  ['inherited', s.readInherited(JSON.parse(inheritedText))],
  ['proto names', s.readProtoNames(JSON.parse('{"proto": 1, "__proto__": 2}'))],
]
for (const [what, record] of records) {
  check(`${what}: prototype`, Object.getPrototypeOf(record) === Object.prototype,
        `prototype ${Object.getPrototypeOf(record)}`)
  check(`${what}: own members only`, Object.getOwnPropertyNames(record).join()
        === Object.keys(record).join(), Object.getOwnPropertyNames(record).join())
}
check('constructor of a record', s.readPoint({ x: 1, y: 2 }).constructor === Object,
      'not Object')

for (const [read, text, expected, write, back] of roundTrips) {
  const what = `${read.name} ${text}`
  try {
    const value = read(JSON.parse(text))
    check(what, same(value, expected), `read ${show(value)}, expected ${show(expected)}`)
    const written = JSON.stringify(write(value))
    const wanted = back ?? JSON.stringify(JSON.parse(text))
    check(what, written === wanted, `wrote ${written}, expected ${wanted}`)
  } catch (e) {
    check(what, false, `threw ${e}`)
  }
}

// A value that holds inner nested levels deep.
function deepest(levels: number, inner: any): any {
  let value = inner
  for (let i = 0; i < levels; i++) value = [value]
  return value
}

function badJson(expected: string, value: string, context: string): string {
  return `incompatible JSON value where type '${expected}' was expected: '${value}'.`
         + ` Occurs in '${context}'.`
}

function badTs(expected: string, value: string, context: string): string {
  return `incompatible TypeScript value where type '${expected}' was expected: '${value}'.`
         + ` Occurs in '${context}'.`
}

const long = 'x'.repeat(199)
const longer = 'x'.repeat(198)

// (call, exact message of the error it throws)
const failures: [string, () => any, string][] = [
  ['int 1.5', () => s.readInts([1.5]), badJson('integer', '1.5', '[1.5]')],
  ['int string', () => s.readInts(['1']), badJson('integer', '"1"', '["1"]')],
  ['int null', () => s.readInts([null]), badJson('integer', 'null', '[null]')],
  ['required member null', () => s.readFields({ req: null }),
   badJson('integer', 'null', '{"req":null}')],
  ['float NaN', () => s.readFloats([NaN]), badJson('number', 'NaN', '[null]')],
  // A number beyond the range of a double reads as an infinity: named as such, not as the
  // null of its JSON text, which the context still shows.
  ['float 1e400', () => s.readFloats(JSON.parse('[1.5, 1e400]')),
   badJson('number', 'Infinity', '[1.5,null]')],
  ['float -1e400', () => s.readFloats(JSON.parse('[-1e400]')),
   badJson('number', '-Infinity', '[null]')],
  ['int 1e400', () => s.readInts(JSON.parse('[1e400]')),
   badJson('integer', 'Infinity', '[null]')],
  ['member 1e400', () => s.readPoint(JSON.parse('{"x": 1e400, "y": 0}')),
   badJson('number', 'Infinity', '{"x":null,"y":0}')],
  ['float word', () => s.readFloats(['a']), badJson('number', '"a"', '["a"]')],
  ['float object', () => s.readFloats([{}]), badJson('number', '{}', '[{}]')],
  // Only numbers are numbers: what the global isFinite would convert is refused.
  ['float numeric string', () => s.readFloats(['12']), badJson('number', '"12"', '["12"]')],
  ['float empty string', () => s.readFloats(['']), badJson('number', '""', '[""]')],
  ['float true', () => s.readFloats([true]), badJson('number', 'true', '[true]')],
  ['float null', () => s.readFloats([null]), badJson('number', 'null', '[null]')],
  ['float array', () => s.readFloats([[7]]), badJson('number', '[7]', '[[7]]')],
  ['write float string', () => s.writeFloats(['12'] as any), badTs('number', '"12"', '["12"]')],
  ['write float null', () => s.writeFloats([null] as any), badTs('number', 'null', '[null]')],
  ['write NaN', () => s.writeFloats([NaN]), badTs('number', 'NaN', '[null]')],
  ['write infinity', () => s.writeFloats([-Infinity]), badTs('number', '-Infinity', '[null]')],
  ['bool', () => s.readBools([0]), badJson('boolean', '0', '[0]')],
  ['string', () => s.writeStrings([1] as any), badTs('string', '1', '[1]')],
  ['unit', () => s.readNothing(0), badJson('null', '0', '0')],
  ['write unit', () => s.writeNothing(false as any), badTs('null', 'false', 'false')],
  ['not an array', () => s.readInts({}), badJson('array', '{}', '{}')],
  ['undefined element', () => s.writeInts([1, undefined as any]),
   badTs('integer', 'undefined', '[1,null]')],
  ['201 characters', () => s.readInts([long]),
   badJson('integer', `"${long}`.substring(0, 200) + '…', `["${long}"]`)],
  ['200 characters', () => s.readInts([longer]), badJson('integer', `"${longer}"`, `["${longer}"]`)],
  // Members are read in the order of the fields, optional ones in their turn.
  ['optional member before a later one', () => s.readFields({ req: 1, opt: 'x', def: 'y' }),
   badJson('integer', '"x"', '{"req":1,"opt":"x","def":"y"}')],
  ['optional member after a missing one', () => s.readFields({ opt: 'x' }),
   "missing field 'req' in JSON object of type 'Fields'"],
  ['missing JSON field', () => s.readPoint({ y: 1 }),
   "missing field 'x' in JSON object of type 'Point'"],
  // A record is read from a JSON object only, and written from an object only.
  ['record from a number', () => s.readFields(3), badJson('Fields', '3', '3')],
  ['record from null', () => s.readPoint(null), badJson('Point', 'null', 'null')],
  ['record from an array', () => s.readPoint([1, 2]), badJson('Point', '[1,2]', '[1,2]')],
  ['record from a string', () => s.readPoint('p'), badJson('Point', '"p"', '"p"')],
  ['nested record from an array', () => s.readFields({ req: 1, origin: [1] }),
   badJson('Point', '[1]', '{"req":1,"origin":[1]}')],
  ['write null record', () => s.writePoint(null as any), badTs('Point', 'null', 'null')],
  ['write short tuple', () => s.writePair([1] as any), badTs('tuple of length 2', '[1]', '[1]')],
  ['write array from a number', () => s.writeInts(3 as any), badTs('array', '3', '3')],
  ['write map from an array', () => s.writeObjectMap([['a', 1]] as any),
   badTs('Map', '[["a",1]]', '[["a",1]]')],
  ['write null sum', () => s.writeShape(null as any), badTs('Shape', 'null', 'null')],
  ['write unknown kind', () => s.writeShape({ kind: 'Triangle' } as any),
   badTs('Shape', '{"kind":"Triangle"}', '{"kind":"Triangle"}')],
  ['write null for an int member', () => s.writeProtos({ valueOf: null, hasOwnProperty: 1,
                                                          isPrototypeOf: true } as any),
   badTs('integer', 'null', '{"valueOf":null,"hasOwnProperty":1,"isPrototypeOf":true}')],
  ['missing inherited member', () => s.readProtos({}),
   "missing field 'isPrototypeOf' in JSON object of type 'Protos'"],
  ['missing member named as an inherited one', () => s.writeInherited({} as any),
   "missing field 'toString' in TypeScript object of type 'Inherited'"],
  ['missing member __proto__', () => s.readProtoNames(JSON.parse('{"__proto__": 2}')),
   "missing field 'proto' in JSON object of type 'ProtoNames'"],
  ['object from an array', () => s.readObjectMap([5, 6]), badJson('object', '[5,6]', '[5,6]')],
  ['missing TypeScript field', () => s.writePoint({ y: 1 } as any),
   "missing field 'x' in TypeScript object of type 'Point'"],
  ['JSON name of a sum case', () => s.readShape(['Circle', 1.5]),
   badJson('Shape', '["Circle",1.5]', '["Circle",1.5]')],
  ['payload case as a string', () => s.readShape('Rect'), badJson('Shape', '"Rect"', '"Rect"')],
  ['number as a sum', () => s.readShape(5), badJson('tuple of length 2', '5', '5')],
  ['bare case as an array', () => s.readBare(['A', 1]), badJson('Bare', '["A",1]', '["A",1]')],
  ['unknown payload case', () => s.readBoxed('Box'), badJson('tuple of length 2', '"Box"', '"Box"')],
  ['nested context', () => s.readTree(['Node', ['Leaf', 1, 'Twig']]),
   badJson('Tree', '"Twig"', '["Leaf",1,"Twig"]')],
  ['cell of a nested tuple', () => s.readTuples({ n: [3, ['c', 1]], m: [], ol: {} }),
   badJson('boolean', '1', '["c",1]')],
  ['short tuple', () => s.readPair([1]), badJson('tuple of length 2', '[1]', '[1]')],
  ['long tuple', () => s.readPair([1, 'a', 2]), badJson('tuple of length 2', '[1,"a",2]', '[1,"a",2]')],
  ['option of a bad tag', () => s.readMaybe(['Other', 3]),
   badJson('option', '["Other",3]', '["Other",3]')],
  ['option of one element', () => s.readMaybe(['None']), badJson('tuple of length 2', '["None"]', '["None"]')],
  ['bad pair', () => s.readArrayMap([[1, 'a', 2]]), badJson('pair', '[1,"a",2]', '[[1,"a",2]]')],
  ['map key', () => s.readArrayMap([['1', 'a']]), badJson('integer', '"1"', '["1","a"]')],
  ['object from a string', () => s.readObjectMap('a'), badJson('object', '"a"', '"a"')],
  ['object from null', () => s.readObjectList(null), badJson('object', 'null', 'null')],
  ['object member', () => s.readObjectList({ a: 'x' }), badJson('integer', '"x"', '{"a":"x"}')],
  // A surrogate without its other half has no UTF-8 form: refused wherever a string is read,
  // the first in the order of the text.
  ['lone surrogate', () => s.readStrings(['a\udc00']), badJson('string', '"a\\udc00"', '["a\\udc00"]')],
  ['lone surrogate, untyped', () => s.readAnyJson('\ud800'),
   badJson('string', '"\\ud800"', '"\\ud800"')],
  ['lone surrogate deep in an untyped value', () => s.readAnyJson({ a: [1, { b: 'x\udfff' }] }),
   badJson('string', '"x\\udfff"', '{"b":"x\\udfff"}')],
  ['surrogates in the wrong order, untyped', () => s.readAnyJson(['ok', '\ude00\ud83d', '\ud800']),
   badJson('string', '"\\ude00\\ud83d"', '["ok","\\ude00\\ud83d","\\ud800"]')],
  ['lone surrogate in an untyped member name', () => s.readAnyJson({ a: 'y', '\udc00': '\ud800' }),
   badJson('string', '"\\udc00"', '{"a":"y","\\udc00":"\\ud800"}')],
  // A number that JSON cannot hold, anywhere in an untyped value, rather than the null that
  // JSON.stringify would make of it; also inside a record's member.
  ['untyped 1e400', () => s.readAnyJson(JSON.parse('[1e400, {"x": -1e999}]')),
   badJson('number', 'Infinity', '[null,{"x":null}]')],
  ['untyped -1e999 in a member', () => s.readAnyJson(JSON.parse('[1, {"x": -1e999}]')),
   badJson('number', '-Infinity', '{"x":null}')],
  ['untyped 1e400 in a record member', () => s.readOwnNull(JSON.parse('{"j": [1e400]}')),
   badJson('number', 'Infinity', '[null]')],
  ['write untyped NaN', () => s.writeAnyJson({ a: ['s', NaN] }),
   badTs('number', 'NaN', '["s",null]')],
  ['write untyped infinity', () => s.writeAnyJson([1, { b: [-Infinity] }]),
   badTs('number', '-Infinity', '[null]')],
  ['write untyped infinity in a record member', () => s.writeOwnNull({ j: Infinity }),
   badTs('number', 'Infinity', '{"j":null}')],
  // Past the depth that the walk takes by recursion, the same checks, messages and order:
  // the number 3,000 levels down comes before the string after it.
  ['untyped 1e400 deep down', () => s.readAnyJson(JSON.parse(
     '[' + '['.repeat(3000) + '1e400' + ']'.repeat(3000) + ', "\\ud800"]')),
   badJson('number', 'Infinity', '[null]')],
  ['write untyped NaN deep down', () => s.writeAnyJson([deepest(3000, [NaN]), 'x']),
   badTs('number', 'NaN', '[null]')],
  ['lone surrogate in a map key', () => s.readObjectMap({ '\udc00': 1 }),
   badJson('string', '"\\udc00"', '{"\\udc00":1}')],
  ['lone surrogate in an object list key', () => s.readObjectList({ a: 1, 'b\ud800': 2 }),
   badJson('string', '"b\\ud800"', '{"a":1,"b\\ud800":2}')],
]

for (const [what, call, message] of failures) {
  try {
    const result = call()
    check(what, false, `returned ${show(result)}`)
  } catch (e) {
    const text = e instanceof Error ? e.message : String(e)
    check(what, text === message, `threw ${text}\n     expected ${message}`)
  }
}

// An object without the members that every object inherits is written without them.
check('inherited members left out',
      JSON.stringify(s.writeProtos({ valueOf: 1, isPrototypeOf: true } as any))
      === '{"valueOf":1,"hasOwnProperty":7,"isPrototypeOf":true}', 'inherited member written')
// Built without exactOptionalPropertyTypes, a value may hold an optional member as undefined:
// it is written as absent.
const undefinedMember: any = { oo: undefined, dd: null }
check('undefined optional member',
      JSON.stringify(s.writeNestedOptions(undefinedMember)) === '{"dd":"None"}',
      'undefined member written')
// Called with one argument, a reader uses the value as its own context.
check('own context', (() => {
  try { s.readShape(7); return false } catch (e) { return String(e).includes("Occurs in '7'") }
})(), 'context is not the value')

// Values that JSON.parse reads, nested deeper than the readers' stack reaches: the library's
// own error says how deep the readers went, never the platform's RangeError.
const nested = (n: number) => JSON.parse('['.repeat(n) + ']'.repeat(n))
const tree = (n: number) => {
  let v: any = 'Leaf'
  for (let i = 0; i < n; i++) v = ['Node', [v, i, 'Leaf']]
  return v
}
const tooDeep = /^JSON value nested too deeply to read: the stack ran out [0-9]+ levels of recursive types deep$/
for (const [what, read] of [['lists', () => s.readNest(nested(200000))],
                            ['sum', () => s.readTree(tree(200000))]] as [string, () => any][]) {
  try {
    read()
    check(`deep ${what}`, false, 'returned')
  } catch (e) {
    const text = e instanceof Error && !(e instanceof RangeError) ? e.message : `${e}`
    check(`deep ${what}`, tooDeep.test(text), `threw ${text}`)
  }
}
// An untyped value is checked by recursion only down to some depth: no depth runs out of stack.
check('deep untyped value', (() => {
  const value = nested(200000)
  try { return s.readAnyJson(value) === value } catch (e) { return false }
})(), 'not read')
check('deep untyped value written', (() => {
  const value = nested(200000)
  try { return s.writeAnyJson(value) === value } catch (e) { return false }
})(), 'not written')
// A value that holds itself is walked once, and left to JSON.stringify to refuse; also one
// that holds itself twice at each level, whose paths double with each level walked.
check('untyped value that holds itself', (() => {
  const value: any[] = [1]
  value.push(value)
  return s.writeAnyJson(value) === value
})(), 'not returned')
check('untyped value that holds itself twice', (() => {
  const value: any = { a: [], b: [] }
  value.a.push(value, 2)
  value.b.push(value)
  return s.writeAnyJson(value) === value
})(), 'not returned')
check('nested a thousand deep', JSON.stringify(s.writeNest(s.readNest(nested(1000))))
      === '['.repeat(1000) + ']'.repeat(1000), 'not read back')

console.log(`${passed} passed, ${failed} failed`)
if (failed > 0)
  throw new Error(`${failed} end-to-end checks failed`)
