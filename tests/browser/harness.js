// What every browser test needs: out/web/ served by the distribution's Python
// HTTP server on a free localhost port, headless Chromium from the distribution
// driven by puppeteer-core, and a page whose console errors and failed
// requests are collected for the test to check.
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

export const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
// The folder the page is served from: out/web/ unless VORLA_WEB_DIR names another.
export const webDir = process.env.VORLA_WEB_DIR || path.join(repoRoot, 'out', 'web');
// The native build's command-line host, for the reference renders.
export const vorlaBin = process.env.VORLA_BIN || path.join(repoRoot, 'build', 'bin', 'vorla');

const chromiumCandidates = ['/usr/bin/chromium', '/usr/bin/chromium-browser'];

// Starts `python3 -m http.server` on port 0 (the kernel picks a free port) and
// reads the port from the line the server prints. Resolves to {url, stop}.
export function startServer(dir = webDir) {
    if (!existsSync(path.join(dir, 'index.html'))) {
        throw new Error(`${dir}/index.html is missing: build the page with scripts/build.sh first`);
    }
    return new Promise((resolve, reject) => {
        const server = spawn('python3', ['-u', '-m', 'http.server', '--bind', '127.0.0.1', '--directory', dir, '0'], {
            stdio: ['ignore', 'pipe', 'pipe'],
        });
        let seen = '';
        const timer = setTimeout(() => {
            server.kill();
            reject(new Error(`the HTTP server did not start: ${seen}`));
        }, 10000);
        server.on('error', reject);
        server.on('exit', (code) => reject(new Error(`the HTTP server ended (${code}): ${seen}`)));
        server.stdout.on('data', (chunk) => {
            seen += chunk;
            const match = /port (\d+)/.exec(seen);
            if (match) {
                clearTimeout(timer);
                const stop = () =>
                    new Promise((done) => {
                        if (server.exitCode !== null) return done();
                        server.removeAllListeners('exit');
                        server.on('exit', () => done());
                        server.kill();
                    });
                // localhost is a secure context, which AudioWorklet needs.
                resolve({ url: `http://localhost:${match[1]}/`, stop });
            }
        });
        server.stderr.on('data', (chunk) => (seen += chunk));
    });
}

export async function launchBrowser() {
    const executablePath = process.env.CHROMIUM || chromiumCandidates.find((p) => existsSync(p));
    if (!executablePath) throw new Error('Chromium is not installed (scripts/install-deps.sh web)');
    return puppeteer.launch({
        executablePath,
        headless: true,
        args: [
            // root cannot use Chromium's sandbox; the page is our own.
            ...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : []),
            // Audio plays without a user gesture and without a sound card.
            '--autoplay-policy=no-user-gesture-required',
            '--use-fake-device-for-media-stream',
            '--disable-gpu',
        ],
    });
}

// Opens the page and records what goes wrong on it: console errors, uncaught
// exceptions and requests that fail or answer an error status.
export async function openPage(browser, url) {
    const page = await browser.newPage();
    const problems = [];
    page.on('console', (message) => {
        if (message.type() === 'error') problems.push(`console error: ${message.text()}`);
    });
    page.on('pageerror', (error) => problems.push(`uncaught: ${error.message}`));
    page.on('requestfailed', (request) =>
        problems.push(`request failed: ${request.url()} ${request.failure()?.errorText}`),
    );
    page.on('response', (response) => {
        if (response.status() >= 400) problems.push(`HTTP ${response.status()}: ${response.url()}`);
    });
    await page.setViewport({ width: 1280, height: 900 });
    await page.goto(url, { waitUntil: 'load' });
    await page.waitForFunction(() => window.vorlaPage && window.vorlaPage.ready, { timeout: 60000 });
    return { page, problems };
}
