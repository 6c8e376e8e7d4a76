// Reads every vector with the reader of ormelts and writes it back; prints the texts that do
// not come back byte for byte, and those of the vectors marked ! that are not refused (by
// JSON.parse or by the reader), and a count. Usage: node contract_test.js VECTORS
import * as c from './contract'

declare const require: any
declare const process: any

const roundTrip: { [name: string]: (x: any) => any } = {
  color: (x) => c.writeColor(c.readColor(x)),
  point: (x) => c.writePoint(c.readPoint(x)),
  shape: (x) => c.writeShape(c.readShape(x)),
  maybe: (x) => c.writeMaybe(c.readMaybe(x)),
  nul: (x) => c.writeNul(c.readNul(x)),
  pair: (x) => c.writePair(c.readPair(x)),
  drawing: (x) => c.writeDrawing(c.readDrawing(x)),
  nulls: (x) => c.writeNulls(c.readNulls(x)),
  named_nulls: (x) => c.writeNamedNulls(c.readNamedNulls(x)),
  rounded: (x) => c.writeRounded(c.readRounded(x)),
  dict: (x) => c.writeDict(c.readDict(x)),
}

let count = 0
const lines: string[] = require('fs').readFileSync(process.argv[2], 'utf8').split('\n')
for (const line of lines) {
  if (line === '' || line[0] === '#') continue
  const space = line.indexOf(' ')
  const name = line.slice(0, space)
  const text = line.slice(space + 1)
  count++
  const refused = name[0] === '!'
  const convert = roundTrip[refused ? name.slice(1) : name]
  if (convert === undefined) throw new Error(`no definition ${name}`)
  if (refused) {
    let read: string | undefined
    try {
      read = JSON.stringify(convert(JSON.parse(text)))
    } catch (e) {
      if (!(e instanceof Error) || e instanceof TypeError) read = `exception ${e}`
    }
    if (read !== undefined) console.log(`${name.slice(1)} ${text}\n  was read, as ${read}`)
    continue
  }
  let back: string
  try {
    back = JSON.stringify(convert(JSON.parse(text)))
  } catch (e) {
    back = `exception ${e}`
  }
  if (back !== text) console.log(`${name} ${text}\n  came back as ${back}`)
}
console.log(`${count} vectors`)
