// Records nested in themselves 2,500 levels deep, as JSON.parse and JSON.stringify handle them,
// read and written back by the generated functions in a fresh node process with its default
// stack: one process per case, as the depth reached depends on what ran before.
import * as s from './e2e'

declare function require(name: string): any
declare const process: { argv: string[], execPath: string, exit(code: number): never }
declare const __filename: string

const levels = 2500

// The JSON text of a value nested `levels` deep, and the value built without a reader.
const types: { [name: string]: { text: string, value: () => any, read: (x: any) => any,
                                  write: (x: any) => any } } = {
  c2: {
    text: '{"n":'.repeat(levels) + 'null' + '}'.repeat(levels),
    value: () => {
      let v: s.C2 = { n: null }
      for (let i = 1; i < levels; i++) v = { n: v }
      return v
    },
    read: s.readC2, write: s.writeC2,
  },
  chain: {
    text: '{"next":'.repeat(levels - 1) + '{"v":0}' + ',"v":0}'.repeat(levels - 1),
    value: () => {
      let v: s.Chain = { v: 0 }
      for (let i = 1; i < levels; i++) v = { next: v, v: 0 }
      return v
    },
    read: s.readChain, write: s.writeChain,
  },
}

// One case in this process: prints "ok" or what went wrong.
function run(type: string, direction: string): string {
  const t = types[type]
  if (t === undefined) return `no type ${type}`
  try {
    const value = direction === 'read' ? t.read(JSON.parse(t.text)) : t.value()
    const written = JSON.stringify(t.write(value))
    return written === t.text ? 'ok' : `wrote ${written.substring(0, 100)}…`
  } catch (e) {
    return `threw ${e}`
  }
}

const [type, direction] = process.argv.slice(2)
if (type !== undefined && direction !== undefined) {
  console.log(run(type, direction))
} else {
  const { spawnSync } = require('child_process')
  let failed = 0
  const cases: [string, string][] = []
  for (const type of Object.keys(types))
    cases.push([type, 'read'], [type, 'write'])
  for (const [type, direction] of cases) {
    const child = spawnSync(process.execPath, [__filename, type, direction], { encoding: 'utf8' })
    const out = `${child.stdout}${child.stderr}`.trim()
    if (out !== 'ok') {
      failed++
      console.log(`FAIL ${type} ${direction === 'read' ? 'read and written back' : 'written'}`
                  + ` ${levels} levels deep: ${out}`)
    }
  }
  console.log(`${cases.length - failed} passed, ${failed} failed`)
  if (failed > 0)
    process.exit(1)
}
