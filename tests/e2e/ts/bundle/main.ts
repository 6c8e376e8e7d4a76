import { readUsed } from './three'

console.log(JSON.stringify(readUsed(JSON.parse('{"a": 1, "b": "x"}'))))
