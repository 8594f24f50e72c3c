// dpi: sizes and positions in logical pixels (scaled by the monitor's factor) or physical
// pixels. On the bridge each travels as an object with the single key `Logical` or `Physical`.
const dpi = (function () {
  // Two numbers under the names `keys`, given as (a, b) or as one object holding both.
  function pair(self, keys, a, b) {
    const from = typeof a === 'object' && a !== null ? a : { [keys[0]]: a, [keys[1]]: b }
    self[keys[0]] = from[keys[0]]
    self[keys[1]] = from[keys[1]]
  }

  function convertible(name, keys, unit, convert) {
    const value = class {
      constructor(a, b) {
        this.type = unit
        pair(this, keys, a, b)
      }

      [SERIALIZE_TO_IPC_FN]() {
        return { [unit]: { [keys[0]]: this[keys[0]], [keys[1]]: this[keys[1]] } }
      }

      // JSON.stringify applies toJSON before the bridge's serialiser looks for the key above.
      toJSON() { return this[SERIALIZE_TO_IPC_FN]() }
    }
    Object.defineProperty(value, 'name', { value: name })
    value.prototype[convert.name] = function (scaleFactor) {
      return new (convert.target())(convert.map(this[keys[0]], scaleFactor), convert.map(this[keys[1]], scaleFactor))
    }
    return value
  }

  // Physical pixels are whole numbers.
  const toPhysical = { name: 'toPhysical', map: (v, scale) => Math.round(v * scale) }
  const toLogical = { name: 'toLogical', map: (v, scale) => v / scale }
  const size = ['width', 'height']
  const position = ['x', 'y']
  const LogicalSize = convertible('LogicalSize', size, 'Logical', { ...toPhysical, target: () => PhysicalSize })
  const PhysicalSize = convertible('PhysicalSize', size, 'Physical', { ...toLogical, target: () => LogicalSize })
  const LogicalPosition = convertible('LogicalPosition', position, 'Logical', {
    ...toPhysical,
    target: () => PhysicalPosition,
  })
  const PhysicalPosition = convertible('PhysicalPosition', position, 'Physical', {
    ...toLogical,
    target: () => LogicalPosition,
  })

  // Either kind of one quantity, converted on demand.
  function either(name, member, Logical, Physical) {
    const value = class {
      constructor(inner) { this[member] = inner }

      toLogical(scaleFactor) {
        const inner = this[member]
        return inner instanceof Logical ? inner : inner.toLogical(scaleFactor)
      }

      toPhysical(scaleFactor) {
        const inner = this[member]
        return inner instanceof Physical ? inner : inner.toPhysical(scaleFactor)
      }

      [SERIALIZE_TO_IPC_FN]() {
        return this[member][SERIALIZE_TO_IPC_FN]()
      }

      toJSON() { return this[SERIALIZE_TO_IPC_FN]() }
    }
    Object.defineProperty(value, 'name', { value: name })
    return value
  }

  const Size = either('Size', 'size', LogicalSize, PhysicalSize)
  const Position = either('Position', 'position', LogicalPosition, PhysicalPosition)

  return { LogicalPosition, LogicalSize, PhysicalPosition, PhysicalSize, Position, Size }
})()
