// Times passes of the generated and the hand-written reader or writer of one shape, in turn,
// and prints the best time of a pass of each in milliseconds: generated, then hand-written.
// Each pass also reads every member of what it returns, so that a slow form of the objects
// built shows.
// Usage: node passes.js narrow|wide|shapes read|write SECONDS
import * as generated from './codec'
import * as hand from './hand'
import * as wide from './wide'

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

// Optional members present in some rows and absent or null in others.
function narrowJson(i: number): any {
  const x: any = { id: i, score: i / 4, active: i % 2 === 0, label: `label ${i}` }
  if (i % 2) x.name = `name ${i}`
  if (i % 3) x.rank = i % 100
  if (i % 5 === 0) x.note = null
  else if (i % 5 > 1) x.note = 'a note'
  if (i % 7) x.count = i % 7
  if (i % 4) x.ratio = i / 7
  if (i % 6) x.flag = i % 4 === 1
  return x
}

function wideJson(i: number): any {
  const x: any = {}
  wide.members.forEach(([name, type, optional], k) => {
    if (optional && (i + k) % 3 === 0)
      return
    x[name] = type === 'int' ? i + k : type === 'float' ? (i + k) / 8
      : type === 'string' ? `s${i + k}` : (i + k) % 2 === 0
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

// What a side reads, writes and reads back, one item at a time: a record or a whole list.
type Side = { read: (x: any) => any, write: (v: any) => any }

function sides(): { items: any[], touch: (v: any) => number, touchJson: (x: any) => number,
                    generated: Side, hand: Side } {
  const each = (n: number, f: (i: number) => any) => Array.from({ length: n }, (_, i) => f(i))
  switch (shape) {
    case 'narrow':
      return { items: each(20000, narrowJson), touch: touchNarrow, touchJson: touchNarrow,
               generated: { read: generated.readNarrow, write: generated.writeNarrow },
               hand: { read: hand.readNarrow, write: hand.writeNarrow } }
    case 'wide':
      return { items: each(1000, wideJson), touch: wide.touchWide, touchJson: wide.touchWide,
               generated: { read: generated.readWide, write: generated.writeWide },
               hand: { read: wide.readWide, write: wide.writeWide } }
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
  // Both sides read what JSON.parse gives and write what the generated reader gives; each must
  // read and write what the other does.
  const json = items.map((x) => JSON.parse(JSON.stringify(x)))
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
