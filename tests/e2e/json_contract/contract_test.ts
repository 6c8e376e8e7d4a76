// Reads every vector with the reader of ormelts and writes it back; prints the texts that do
// not come back byte for byte, and a count. Usage: node contract_test.js VECTORS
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
}

let count = 0
const lines: string[] = require('fs').readFileSync(process.argv[2], 'utf8').split('\n')
for (const line of lines) {
  if (line === '' || line[0] === '#') continue
  const space = line.indexOf(' ')
  const name = line.slice(0, space)
  const text = line.slice(space + 1)
  let back: string
  try {
    back = JSON.stringify(roundTrip[name](JSON.parse(text)))
  } catch (e) {
    back = `exception ${e}`
  }
  if (back !== text) console.log(`${name} ${text}\n  came back as ${back}`)
  count++
}
console.log(`${count} vectors`)
