// The members of the page API as one sorted list, one per line, for comparing the script with
// its declarations: "ns" for each namespace, "ns.member" for each member, "ns.Class.static" and
// "ns.Class#method" for the static and prototype functions and accessors of classes, and
// "ns.Enum.KEY" for the keys of name tables. Plain data properties of instances are not listed:
// the script has no instance to read them from.
//
// Run by the build with node on the declarations: node members.js <typescript module> <d.ts> <out>
// The same walk of the live object is `runtimeMembers` below, used by the unit tests.

function runtimeMembers(api) {
  const lines = []
  const isClass = (value) => typeof value === 'function' && /^class[\s{]/.test(Function.prototype.toString.call(value))
  const chainNames = (start, stop, skip) => {
    const names = new Set()
    for (let object = start; object && object !== stop; object = Object.getPrototypeOf(object)) {
      for (const name of Object.getOwnPropertyNames(object)) if (!skip.includes(name)) names.add(name)
    }
    return names
  }
  for (const [space, members] of Object.entries(api)) {
    lines.push(space)
    for (const [name, value] of Object.entries(members)) {
      const at = `${space}.${name}`
      lines.push(at)
      if (isClass(value)) {
        for (const member of chainNames(value, Function.prototype, ['length', 'name', 'prototype'])) {
          lines.push(`${at}.${member}`)
        }
        for (const member of chainNames(value.prototype, Object.prototype, ['constructor'])) lines.push(`${at}#${member}`)
      } else if (typeof value === 'object' && value !== null) {
        for (const key of Object.keys(value)) lines.push(`${at}.${key}`)
      }
    }
  }
  return lines.sort()
}

function declaredMembers(ts, declarationsFile) {
  const program = ts.createProgram([declarationsFile], { noEmit: true, lib: ['lib.es2022.d.ts', 'lib.dom.d.ts'] })
  const checker = program.getTypeChecker()
  const source = program.getSourceFile(declarationsFile)
  const root = checker.getSymbolsInScope(source, ts.SymbolFlags.Namespace).find((symbol) => symbol.name === '__ORVIK__')
  const valueOf = (symbol) => (symbol.flags & ts.SymbolFlags.Alias ? checker.getAliasedSymbol(symbol) : symbol)
  const declarationOf = (symbol) => symbol.valueDeclaration || symbol.declarations[0]
  const typeOf = (symbol) => checker.getTypeOfSymbolAtLocation(symbol, declarationOf(symbol))
  const functionLike = ts.SymbolFlags.Method | ts.SymbolFlags.GetAccessor | ts.SymbolFlags.SetAccessor
  const lines = []
  for (const space of checker.getExportsOfModule(root)) {
    if (!(space.flags & ts.SymbolFlags.ValueModule)) continue
    lines.push(space.name)
    for (const exported of checker.getExportsOfModule(space)) {
      const symbol = valueOf(exported)
      if (!(symbol.flags & ts.SymbolFlags.Value)) continue
      const at = `${space.name}.${exported.name}`
      lines.push(at)
      if (symbol.flags & ts.SymbolFlags.Enum) {
        for (const key of checker.getExportsOfModule(symbol)) lines.push(`${at}.${key.name}`)
        continue
      }
      const type = typeOf(symbol)
      const constructors = type.getConstructSignatures()
      if (constructors.length > 0) {
        for (const member of type.getProperties()) if (member.name !== 'prototype') lines.push(`${at}.${member.name}`)
        const instance = constructors[0].getReturnType()
        for (const member of instance.getProperties()) {
          if (member.flags & functionLike) lines.push(`${at}#${member.name}`)
        }
      } else if (type.getCallSignatures().length === 0 && type.flags & ts.TypeFlags.Object) {
        for (const member of type.getProperties()) lines.push(`${at}.${member.name}`)
      }
    }
  }
  return lines.sort()
}

if (typeof module !== 'undefined' && require.main === module) {
  const [typescriptModule, declarationsFile, outputFile] = process.argv.slice(2)
  const lines = declaredMembers(require(typescriptModule), declarationsFile)
  require('fs').writeFileSync(outputFile, lines.join('\n') + '\n')
}
