// Times passes of the generated and the hand-written reader or writer of one shape, in turn,
// and prints the best time of a pass of each in milliseconds: generated, then hand-written.
// Each pass also reads every member of what it returns, so that a slow form of the objects
// built shows.
// Usage: node passes.js narrow|wide|interleaved|shapes|untyped read|write SECONDS
import * as generated from './codec'
import * as hand from './hand'
import * as many from './many'

declare const process: { argv: string[] }

const [shape, direction, seconds] = process.argv.slice(2)

function touchNarrow(r: any): number {
  let n = r.id + r.score + r.count + r.label.length + (r.active ? 1 : 0)
  if (r.name !== undefined)
    n += r.name.length
  if (r.rank !== undefined)
    n += r.rank
  if (r.note !== undefined)
    n += r.note.length
  if (r.ratio !== undefined)
    n += r.ratio
  if (r.flag !== undefined)
    n += r.flag ? 1 : 0
  return n
}

function touchShapes(shapes: generated.Shape[]): number {
  let n = 0
  for (const s of shapes) {
    switch (s.kind) {
      case 'Dot': n += 1; break
      case 'Circle': n += s.value; break
      case 'Rect': n += s.value[0] + s.value[1]; break
      case 'Label': n += s.value.length; break
    }
  }
  return n
}

function touchShapesJson(shapes: any[]): number {
  let n = 0
  for (const s of shapes) {
    if (typeof s === 'string')
      n += 1
    else if (s[0] === 'Rect')
      n += s[1][0] + s[1][1]
    else
      n += s[0] === 'Label' ? s[1].length : s[1]
  }
  return n
}

// The members of the narrow record in their order: name, kind, whether it may be absent.
const narrowMembers: [string, string, boolean][] = [
  ['id', 'int', false], ['name', 'string', true], ['score', 'float', false],
  ['rank', 'int', true], ['active', 'bool', false], ['note', 'string', true],
  ['count', 'int', true], ['ratio', 'float', true], ['label', 'string', false],
  ['flag', 'bool', true],
]

// Members in the order of the record. Every fourth row has them all, so that what JSON.parse
// builds has the member sequence that a reader builds; in the others every third optional
// member is left out, or holds null in odd rows, which reads as absent: the values read take
// a few shapes, not one per row.
function recordJson(members: [string, string, boolean][], i: number): any {
  const x: any = {}
  members.forEach(([name, type, optional], k) => {
    const j = i + k
    if (optional && i % 4 !== 0 && j % 3 === 0) {
      if (i % 2 === 1)
        x[name] = null
      return
    }
    x[name] = type === 'int' ? j : type === 'float' ? j / 8
      : type === 'string' ? `s${j}` : j % 2 === 0
  })
  return x
}

function shapeJson(i: number): any {
  switch (i % 4) {
    case 0: return 'Dot'
    case 1: return ['Circle', i / 3]
    case 2: return ['Rect', [i, i / 2]]
    default: return ['Label', `shape ${i}`]
  }
}

// A small object of the kinds that an untyped member holds: numbers, strings, a boolean, null,
// an array and an object.
function untypedJson(i: number): any {
  return { id: i, name: `item ${i}`, tags: ['a', `t${i % 7}`], score: i / 8, ok: i % 2 === 0,
           at: { x: i, y: null } }
}

// What a side reads, writes and reads back, one item at a time: a record or a whole list.
type Side = { read: (x: any) => any, write: (v: any) => any }

function sides(): { items: any[], touch: (v: any) => number, touchJson: (x: any) => number,
                    generated: Side, hand: Side } {
  const each = (n: number, f: (i: number) => any) => Array.from({ length: n }, (_, i) => f(i))
  switch (shape) {
    case 'narrow':
      return { items: each(20000, (i) => recordJson(narrowMembers, i)), touch: touchNarrow,
               touchJson: touchNarrow,
               generated: { read: generated.readNarrow, write: generated.writeNarrow },
               hand: { read: hand.readNarrow, write: hand.writeNarrow } }
    case 'wide':
      return { items: each(1000, (i) => recordJson(many.wideMembers, i)), touch: many.touchWide,
               touchJson: many.touchWide,
               generated: { read: generated.readWide, write: generated.writeWide },
               hand: { read: many.readWide, write: many.writeWide } }
    case 'interleaved':
      return { items: each(1000, (i) => recordJson(many.interleavedMembers, i)),
               touch: many.touchInterleaved, touchJson: many.touchInterleaved,
               generated: { read: generated.readInterleaved, write: generated.writeInterleaved },
               hand: { read: many.readInterleaved, write: many.writeInterleaved } }
    case 'untyped': {
      // The value read is the value given: its id is all there is to read back.
      const touchId = (x: any) => x.id
      return { items: each(200000, untypedJson), touch: touchId, touchJson: touchId,
               generated: { read: generated.readUntyped, write: generated.writeUntyped },
               hand: { read: hand.readUntyped, write: hand.writeUntyped } }
    }
    default:
      return { items: each(100, () => each(1000, shapeJson)), touch: touchShapes,
               touchJson: touchShapesJson,
               generated: { read: generated.readShapes, write: generated.writeShapes },
               hand: { read: hand.readShapes, write: hand.writeShapes } }
  }
}

let sink = 0

function main(): void {
  const { items, touch, touchJson, generated, hand } = sides()
  // Both sides read what JSON.parse gives for one text and write what the generated reader
  // gives; each must read and write what the other does.
  const json: any[] = JSON.parse(JSON.stringify(items))
  const values = json.map((x) => generated.read(x))
  const text = JSON.stringify(values.map((v) => generated.write(v)))
  for (const [name, { read, write }] of [['generated', generated], ['hand', hand]] as const) {
    if (JSON.stringify(json.map((x) => generated.write(read(x)))) !== text
        || JSON.stringify(values.map((v) => write(v))) !== text)
      throw new Error(`${name} ${shape}: not what the generated code reads and writes`)
  }
  const pass = ({ read, write }: Side) => direction === 'read'
    ? () => { for (const x of json) sink += touch(read(x)) }
    : () => { for (const v of values) sink += touchJson(write(v)) }
  const passes = [pass(generated), pass(hand)]
  // The sides in turn, each first every other time, so that both meet the same machine.
  const best = (ms: number) => {
    const fastest = [Infinity, Infinity]
    for (let round = 0, end = performance.now() + ms; performance.now() < end; round++) {
      for (const i of round % 2 === 0 ? [0, 1] : [1, 0]) {
        const start = performance.now()
        passes[i]!()
        fastest[i] = Math.min(fastest[i]!, performance.now() - start)
      }
    }
    return fastest
  }
  const budget = 1000 * Number(seconds)
  best(budget / 3)
  console.log(best(budget).map((ms) => ms.toFixed(4)).join(' '))
}

main()
