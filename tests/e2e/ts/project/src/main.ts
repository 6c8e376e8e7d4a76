// A project that checks its own code with noUnusedLocals and imports a module of ormelts,
// built apart in src/generated as tsgen/README.md says.
import { readCanvas, writeCanvas } from './generated/example';

const canvas = readCanvas({ name: 'c', shapes: [['Circle', [{ x: 1, y: 2 }, 3]], 'Empty'] });
console.log(JSON.stringify(writeCanvas(canvas)));
