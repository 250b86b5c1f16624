// The part of madge's programmatic interface the import-layer test uses.
declare module 'madge' {
  interface MadgeResult {
    /** Each file (relative to the base folder) with the files it imports. */
    obj(): Record<string, string[]>;
    /** The import cycles, each as the files on it. */
    circular(): string[][];
    warnings(): { skipped: string[] };
  }
  interface MadgeOptions {
    baseDir?: string;
    fileExtensions?: string[];
    tsConfig?: string;
  }
  export default function madge(path: string | string[], options?: MadgeOptions): Promise<MadgeResult>;
}
